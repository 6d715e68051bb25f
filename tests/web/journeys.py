"""The journeys a person makes through the app in a phone's browser, by touches at the centres the
display tree gives. Each journey is a function of (journey, page); journey.step(NAME) names what it
does next, so a failure says the journey and the step.
"""

from devtools import Failure

# The first start on a device that asks shows the system's notification prompt over the gate.
ALLOW_NOTIFICATIONS = 'text="Consenti"'
# The position the locator is given: Milano's Duomo.
MILANO = dict(latitude=45.4642, longitude=9.1900, accuracy=20)


def answer_notification_prompt(j, page):
    j.step("the notification prompt answered, where the device asks")
    if page.visible(ALLOW_NOTIFICATIONS):
        page.tap(ALLOW_NOTIFICATIONS)
        page.expect_hidden(ALLOW_NOTIFICATIONS)


def scroll_to(j, page, selector, most=10):
    """Drags the privacy notice up, a finger's length at a time, until the selector shows."""
    width, height = page.viewport()
    for _ in range(most):
        if page.visible(selector):
            return
        page.drag_at(width / 2, height * 0.8, 0, -height * 0.6)
    if not page.visible(selector):
        raise Failure(f"{selector} shown after {most} drags up the notice, found it hidden")


def accept_privacy(j, page):
    answer_notification_prompt(j, page)
    j.step("the privacy notice read to its foot")
    page.wait_visible("informativa")
    page.expect_hidden("Checkbox")
    page.expect_state("accetto_", 0)
    scroll_to(j, page, "Checkbox")
    j.step("the tick")
    page.tap("Checkbox")
    page.expect_state("accetto_", 1)
    j.step("forward")
    page.tap("privacy")
    page.wait_visible('text="Info page"')
    page.expect_hidden("informativa")


def privacy_gate(j, page):
    """The gate accepted once is never shown again: a reload opens the information page."""
    j.step("the first visit")
    mark = page.console_mark()
    page.open(fresh=True)
    page.wait_console("ZONA nonletto", mark)
    j.step("the app's values as the page reads them")
    # No tab is chosen behind the gate: a value that is null, told from a name the app keeps
    # no value by.
    if not page.b.evaluate("window.respirello.state('tab') === null"):
        raise Failure(f"state tab null behind the gate, found {page.state('tab')!r}")
    if not page.b.evaluate("window.respirello.state('no such value') === undefined"):
        raise Failure("undefined for a name the app keeps no value by, found a value")
    answer_notification_prompt(j, page)
    j.step("forward without the tick")
    page.wait_visible("informativa")
    scroll_to(j, page, "Checkbox")
    page.tap("privacy")
    page.wait_visible('text="Attenzione!"')
    j.shot("privacy-gate")
    page.tap('text="OK"')
    page.expect_hidden('text="Attenzione!"')
    page.expect_state("accetto_", 0)
    j.step("the tick and forward")
    mark = page.console_mark()
    page.tap("Checkbox")
    page.wait_console("OK!!", mark)
    page.tap("privacy")
    page.wait_console("Finito Main", mark)
    page.wait_visible('text="Info page"')
    page.expect_state("tab", 1)
    j.step("a reload")
    mark = page.console_mark()
    page.reload()
    page.wait_console("ZONA letto", mark)
    page.wait_visible('text="Info page"')
    page.expect_hidden("informativa")
    page.expect_hidden(ALLOW_NOTIFICATIONS)
    j.shot("privacy-accepted")


def archive_rows(page):
    """The zone texts of the archive's rows, top first."""
    tree = page.dump()
    rows = [n for n in page.walk(tree) if n.get("id") == "zona" and n.get("text") is not None]
    return [n["text"] for n in rows]


def open_archive(j, page):
    j.step("the archive from the new-reminder screen")
    page.tap('text="Memo terap."')
    page.tap("add_ora")
    page.wait_visible("archivio")
    page.tap("archivio")
    page.wait_visible('text="Archivio Test"')


def self_assessment(j, page):
    """Four answers lead to a zone; its result is the archive's last row, after a reload too."""
    page.open(fresh=True)
    accept_privacy(j, page)
    page.tap('text="Autovaluta"')
    for question in range(1, 5):
        j.step(f"question {question} answered")
        page.wait_visible("dom_1A")
        page.tap("dom_1A")
        page.tap("avanti")
    j.step("no to the last question")
    page.tap('image="assets/NO.png"')
    zone = page.wait_visible("zona")
    if not (zone.get("image") or "").startswith("assets/zona_verde"):
        raise Failure(f"the green zone's picture for four first answers, found {zone.get('image')}")
    j.shot("self-assessment-zone")
    open_archive(j, page)
    before = archive_rows(page)
    if not before or "ZONA VERDE" not in before[-1]:
        raise Failure(f"the green result as the archive's last row, found {before}")
    j.step("a reload, then the archive again")
    page.reload()
    open_archive(j, page)
    after = archive_rows(page)
    if after != before:
        raise Failure(f"the archive's rows kept over a reload {before}, found {after}")
    j.shot("self-assessment-archive")


def therapy(j, page):
    """A therapy whose label is typed into the page's field and whose hour is turned on the
    wheel is listed with its pending reminder, after a reload too."""
    label = "Ventolin spray àè"
    page.open(fresh=True)
    accept_privacy(j, page)
    j.step("the new-reminder screen")
    page.tap('text="Memo terap."')
    page.tap("add_ora")
    page.wait_visible("tipo_terapia")
    j.step("the label screen")
    page.tap('image="assets/arrow.png"')
    page.wait_visible("defaultField")
    j.step("the label typed into the page's field")
    page.wait_for("document.activeElement && document.activeElement.tagName === 'INPUT'",
                  "the page's <input> focused over the label field")
    page.b.evaluate("document.activeElement.select()")
    page.type_text(label)
    page.wait_for(f"window.respirello.state('tipo_terapia') === {label!r} || "
                  f"document.activeElement.value === {label!r}", "the typed label in the field")
    page.key("Enter", "Enter", 13)
    page.settle()
    page.wait_visible("tipo_terapia")
    page.expect_state("tipo_terapia", label)
    j.step("the hour turned on the wheel, two rows on")
    wheel = page.wheel()
    x, y = wheel["hour"]
    page.drag_at(x, y, 0, -2 * wheel["row"], steps=10, rest=0.4, step_time=0.03)
    page.settle()
    j.shot("therapy-wheel")
    j.step("saved")
    page.tap('image="assets/salva.png"')
    page.wait_visible('text="   h09"')
    rows = page.texts()
    # The list shows a label after a margin of spaces, as the app lays its rows out.
    if label not in [t.strip() for t in rows]:
        raise Failure(f"the label {label!r} in the list, found {rows}")
    pending = page.notifications()["pending"]
    if len(pending) != 1 or pending[0].get("alert") != "Ora Terapia!":
        raise Failure(f"one pending therapy reminder, found {pending}")
    j.step("a reload")
    page.reload()
    page.tap('text="Memo terap."')
    page.wait_visible('text="   h09"')
    if label not in [t.strip() for t in page.texts()]:
        raise Failure(f"the label {label!r} listed after a reload, found {page.texts()}")
    kept = page.notifications()["pending"]
    # Armed afresh at each start, a reminder keeps its minute; its second follows the arming.
    if [(n.get("alert"), n.get("due", "")[:16]) for n in kept] != \
            [(n.get("alert"), n.get("due", "")[:16]) for n in pending]:
        raise Failure(f"the pending reminder kept over a reload {pending}, found {kept}")
    j.shot("therapy-list")


def locator(j, page):
    """The browser's position on Milano: the locator finds Lombardia and the board shows the
    service's report for it."""
    page.b.call("Browser.grantPermissions", permissions=["geolocation", "notifications"],
                origin=page.origin())
    page.b.call("Emulation.setGeolocationOverride", **MILANO)
    page.open(fresh=True)
    accept_privacy(j, page)
    j.step("the locator from the mode choice")
    page.open(fresh=False, query="?open=scelta")
    page.tap("automatica")
    mark = page.console_mark()
    page.tap("avanti")
    j.step("the board for Lombardia")
    page.wait_console("Località: Lombardia", mark, timeout=20)
    page.wait_visible("riga2")
    page.expect_state("regione_scelta", "Lombardia")
    page.expect_state("sigla_regione", "LOM")
    page.expect_state("localita", "Lombardia")
    week = page.state("settimana")
    if not week or len(week) != 10:
        raise Failure(f"the report's week as DD-MM-YYYY, found {week!r}")
    j.shot("locator-board")


def offline(j, page):
    """With the service stopped the page still opens, from the service worker's cache, and the
    board then says the network is missing."""
    page.open(fresh=True)
    accept_privacy(j, page)
    j.step("the service worker in charge")
    page.wait_for("navigator.serviceWorker && navigator.serviceWorker.controller !== null",
                  "a service worker controlling the page", timeout=20)
    j.step("the service stopped, the page reloaded")
    j.stop_service()
    page.reload()
    page.wait_visible('text="Info page"')
    j.step("the board without the service")
    page.open(fresh=False, query="?open=manuale")
    page.wait_visible('text="Attenzione!"', timeout=20)
    page.wait_visible('text="E\' necessaria una connessione internet attiva!"')
    j.shot("offline-board")


# In the order they run: the offline journey stops the service, so it comes last.
JOURNEYS = [
    ("privacy-gate", "iphone5", privacy_gate),
    ("self-assessment", "iphone5", self_assessment),
    ("therapy", "iphone5", therapy),
    ("locator", "iphone5", locator),
    ("privacy-gate-android", "galaxy-s3", privacy_gate),
    ("privacy-gate-ipad", "ipad", privacy_gate),
    ("offline", "iphone5", offline),
]

