#!/usr/bin/env python3
"""The page in headless Chromium, as phones and as a desktop: the device it takes, the canvas's
place and pixels, the packs it fetches (only its variants', the emoji face only once a text needs
it, the page going on while a slow reply brings it, the text then drawn again in colour; a face
that cannot be fetched said once, its characters left as boxes), no decoded copies of pictures
kept in its in-memory resources, a touch or a click reaching the app at the right place (the
notification prompt's "Consenti" button, which until then holds the privacy notice still), a
rotation laying the canvas out again, the URL options' problems said on the console, and the
start: each file fetched once, with or without the page's early start, and no sound before a
touch.

usage: page_smoke.py SITE_FOLDER (build-web/site)
"""
import base64
import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.request

import websocket

SITE = None
IPHONE = ('Mozilla/5.0 (iPhone; CPU iPhone OS 16_0 like Mac OS X) AppleWebKit/605.1.15 '
          '(KHTML, like Gecko) Version/16.0 Mobile/15E148 Safari/604.1')
ANDROID = ('Mozilla/5.0 (Linux; Android 13; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) '
           'Chrome/120.0 Mobile Safari/537.36')
# "Consenti" of the notification prompt, in the iPhone 5's device pixels (640 x 1136).
CONSENTI = (455, 693)
# The label's lines as the canvas draws them once typing ends (two, with a character added), in an
# iPhone 5's device pixels.
LABEL_LINES = (40, 180, 600, 290)
GATE_DRAG = ((160, 450), (160, 150))  # CSS pixels of an iPhone 5, over the notice


EMOJI_FACE = 'NotoColorEmoji.ttf'


class Quiet(http.server.SimpleHTTPRequestHandler):
    """The site's files; the emoji face as a test asks: held back until it lets it go (a slow
    network), or missing."""
    face_asked = threading.Event()  # set when the page asks for the emoji face
    face_held = None  # a threading.Event the reply waits for; None: answered at once
    face_missing = False

    def log_message(self, *args):
        pass

    def do_GET(self):
        if os.path.basename(self.path.split('?')[0]) == EMOJI_FACE:
            Quiet.face_asked.set()
            if Quiet.face_missing:
                self.send_error(404)
                return
            if Quiet.face_held is not None:
                Quiet.face_held.wait(60)
        super().do_GET()


class Page:
    """One Chromium tab on the page, through the DevTools protocol."""

    def __init__(self, url, width, height, scale, mobile, user_agent=None, touch=False,
                 blocked=()):
        self.profile = tempfile.mkdtemp(prefix='respirello-page-')
        self.chromium = subprocess.Popen(
            ['chromium', '--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run',
             '--remote-debugging-port=0', '--user-data-dir=' + self.profile, 'about:blank'],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, 'DevToolsActivePort')
        deadline = time.time() + 30
        while not (os.path.exists(port_file) and '\n' in open(port_file).read()):
            if time.time() > deadline:
                raise RuntimeError('chromium gave no DevTools port')
            time.sleep(0.05)
        port = open(port_file).read().split('\n')[0]
        targets = json.load(urllib.request.urlopen('http://127.0.0.1:%s/json' % port))
        page = next(t for t in targets if t['type'] == 'page')
        self.ws = websocket.create_connection(page['webSocketDebuggerUrl'], timeout=30)
        self.next_id, self.events = 0, []
        for domain in ('Runtime', 'Page', 'Network'):
            self.call(domain + '.enable')
        if blocked:
            self.call('Network.setBlockedURLs', urls=list(blocked))
        self.metrics(width, height, scale, mobile)
        if user_agent:
            self.call('Emulation.setUserAgentOverride', userAgent=user_agent)
        if touch:
            self.call('Emulation.setTouchEmulationEnabled', enabled=True, maxTouchPoints=5)
        self.call('Page.navigate', url=url)
        # The notice's first line, then time for the prompt to come up over it.
        self.wait_for(lambda: any('Immagine=' in line for line in self.console()), 30)
        self.pump(2)

    def close(self):
        self.ws.close()
        self.chromium.terminate()
        self.chromium.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    def call(self, method, **params):
        self.next_id += 1
        mine = self.next_id
        self.ws.send(json.dumps({'id': mine, 'method': method, 'params': params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get('id') == mine:
                if 'error' in message:
                    raise RuntimeError('%s: %s' % (method, message['error']))
                return message.get('result', {})
            self.events.append(message)

    def pump(self, seconds):
        end = time.time() + seconds
        self.ws.settimeout(0.05)
        try:
            while time.time() < end:
                try:
                    self.events.append(json.loads(self.ws.recv()))
                except websocket.WebSocketTimeoutException:
                    pass
        finally:
            self.ws.settimeout(30)

    def wait_for(self, done, seconds):
        end = time.time() + seconds
        while not done():
            if time.time() > end:
                raise AssertionError('timed out; console:\n' + '\n'.join(self.console()))
            self.pump(0.1)

    def settle(self):
        # Frames come only while something moves: a short quiet is the app at rest.
        self.pump(0.8)

    def metrics(self, width, height, scale, mobile):
        self.call('Emulation.setDeviceMetricsOverride', width=width, height=height,
                  deviceScaleFactor=scale, mobile=mobile)

    def evaluate(self, expression):
        return self.call('Runtime.evaluate', expression=expression,
                         returnByValue=True)['result'].get('value')

    def console(self):
        lines = []
        for e in self.events:
            if e.get('method') == 'Runtime.consoleAPICalled':
                lines.append(' '.join(str(a.get('value', a.get('description')))
                                      for a in e['params']['args']))
            elif e.get('method') == 'Runtime.exceptionThrown':
                lines.append('exception: ' + json.dumps(e['params']['exceptionDetails']))
        return lines

    def fetched(self):
        return sorted({os.path.basename(e['params']['request']['url'].split('?')[0])
                       for e in self.events if e.get('method') == 'Network.requestWillBeSent'})

    def requests_for(self, name):
        return sum(1 for e in self.events if e.get('method') == 'Network.requestWillBeSent' and
                   os.path.basename(e['params']['request']['url'].split('?')[0]) == name)

    def canvas(self):
        return self.evaluate('(function(){var c=document.getElementById("canvas"),'
                             'r=c.getBoundingClientRect();return {left:r.left,top:r.top,'
                             'width:r.width,height:r.height,pixels:[c.width,c.height]};})()')

    def tap(self, x, y):
        self.call('Input.dispatchTouchEvent', type='touchStart', touchPoints=[{'x': x, 'y': y}])
        self.call('Input.dispatchTouchEvent', type='touchEnd', touchPoints=[])
        self.settle()

    def drag(self, start, end, steps=8):
        (x0, y0), (x1, y1) = start, end
        self.call('Input.dispatchTouchEvent', type='touchStart', touchPoints=[{'x': x0, 'y': y0}])
        for i in range(1, steps + 1):
            self.call('Input.dispatchTouchEvent', type='touchMove',
                      touchPoints=[{'x': x0 + (x1 - x0) * i / steps, 'y': y0 + (y1 - y0) * i / steps}])
        self.call('Input.dispatchTouchEvent', type='touchEnd', touchPoints=[])
        self.settle()

    def click(self, x, y):
        # As a mouse does, it comes to the place before it presses: SDL gives a press the place of
        # the mouse's last move.
        self.call('Input.dispatchMouseEvent', type='mouseMoved', x=x, y=y)
        for kind in ('mousePressed', 'mouseReleased'):
            self.call('Input.dispatchMouseEvent', type=kind, x=x, y=y, button='left', clickCount=1)
        self.settle()

    def mouse_drag(self, start, end, steps=8):
        (x0, y0), (x1, y1) = start, end
        self.call('Input.dispatchMouseEvent', type='mouseMoved', x=x0, y=y0)
        self.call('Input.dispatchMouseEvent', type='mousePressed', x=x0, y=y0, button='left',
                  clickCount=1)
        for i in range(1, steps + 1):
            self.call('Input.dispatchMouseEvent', type='mouseMoved', button='left',
                      x=x0 + (x1 - x0) * i / steps, y=y0 + (y1 - y0) * i / steps)
        self.call('Input.dispatchMouseEvent', type='mouseReleased', x=x1, y=y1, button='left',
                  clickCount=1)
        self.settle()

    def red_pixels(self, box):
        """How many pixels of the screenshot's box (left, top, right, bottom) are a strong red."""
        from PIL import Image  # Debian's python3-pil
        import io
        shot = base64.b64decode(self.call('Page.captureScreenshot', format='png')['data'])
        pixels = Image.open(io.BytesIO(shot)).convert('RGB').crop(box).getdata()
        return sum(1 for r, g, b in pixels if r > 180 and g < 90 and b < 90)

    def scroll_lines(self):
        return [line for line in self.console() if line in ('Began', 'Moved', 'Ended')]


def at_device_pixel(canvas, device, point):
    """A device pixel's place in CSS pixels, the device fitted into the canvas with bars."""
    scale = min(canvas['width'] / device[0], canvas['height'] / device[1])
    left = canvas['left'] + (canvas['width'] - device[0] * scale) / 2
    top = canvas['top'] + (canvas['height'] - device[1] * scale) / 2
    return left + point[0] * scale, top + point[1] * scale


class PageSmoke(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        handler = functools.partial(Quiet, directory=SITE)
        cls.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.base = 'http://127.0.0.1:%d/' % cls.server.server_address[1]

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()

    def open(self, query='', **device):
        page = Page(self.base + query, **device)
        self.addCleanup(page.close)
        return page

    def assert_notice_held_then_freed(self, page, tap, drag, consenti):
        # The prompt over the notice holds it still: a drag scrolls nothing.
        drag()
        self.assertEqual(page.scroll_lines(), [])
        tap(*consenti)
        drag()
        lines = page.scroll_lines()
        self.assertEqual((lines[0], lines[-1]), ('Began', 'Ended'), lines)
        self.assertEqual(lines.count('Began'), 1, lines)
        self.assertEqual(lines.count('Ended'), 1, lines)

    def test_an_iphone_5_is_the_viewport_at_its_pixels_with_its_pictures_only(self):
        page = self.open(width=320, height=568, scale=2, mobile=True, user_agent=IPHONE, touch=True)
        canvas = page.canvas()
        self.assertEqual(canvas, {'left': 0, 'top': 0, 'width': 320, 'height': 568,
                                  'pixels': [640, 1136]})
        # The page, its own scripts, icons and manifest and its worker's registration aside: the app, its base
        # resources and its one variant's pack.
        page_own = ('', 'favicon.ico', 'icon-192.png', 'manifest.webmanifest', 'install.js',
                    'early_start.js')
        self.assertEqual([f for f in page.fetched() if f not in page_own],
                         ['pictures@2.pack', 'respirello.data', 'respirello.js', 'respirello.wasm'])
        self.assertFalse(any('respirello:' in line for line in page.console()), page.console())
        # The resources are in memory, unpacked at each visit: the first frame's pictures leave no
        # decoded copies there (they would last no longer than the visit).
        self.assertEqual(page.evaluate("FS.readdir('/').filter(function(n) { "
                                       "return n[0] === '.' && n.length > 2; })"), [])
        self.assert_notice_held_then_freed(
            page, page.tap, lambda: page.drag(*GATE_DRAG),
            at_device_pixel(canvas, (640, 1136), CONSENTI))

    def test_the_start_fetches_each_file_once_and_makes_no_sound_before_a_touch(self):
        page = self.open(width=320, height=568, scale=2, mobile=True, user_agent=IPHONE, touch=True)
        # The wasm and the base resources the page fetched before the glue came are the glue's.
        for name in ('respirello.wasm', 'respirello.data', 'pictures@2.pack'):
            self.assertEqual(page.requests_for(name), 1, name)
        audio = ('(function(s){return s && s.audioContext ? s.audioContext.state : null;})'
                 '(Module.SDL2)')
        self.assertIsNone(page.evaluate(audio))
        self.assertNotIn('(browser: sound on)', page.console())
        page.tap(160, 300)  # on the notice, which the prompt holds still
        page.wait_for(lambda: '(browser: sound on)' in page.console(), 10)
        self.assertEqual(page.evaluate(audio), 'running')

    def test_without_its_early_start_the_glue_loads_the_app_itself(self):
        page = self.open(width=320, height=568, scale=2, mobile=True, user_agent=IPHONE, touch=True,
                         blocked=['*early_start.js'])
        self.assertEqual(page.requests_for('early_start.js'), 1)
        for name in ('respirello.wasm', 'respirello.data'):
            self.assertEqual(page.requests_for(name), 1, name)
        self.assertEqual(page.canvas()['pixels'], [640, 1136])
        self.assertFalse(any('respirello:' in line for line in page.console()), page.console())

    def test_a_3x_android_phone_fetches_its_best_variant_and_only_what_it_lacks_of_the_next(self):
        page = self.open(width=412, height=915, scale=2.625, mobile=True, user_agent=ANDROID,
                         touch=True)
        self.assertEqual(page.canvas(), {'left': 0, 'top': 0, 'width': 412, 'height': 915,
                                         'pixels': [1082, 2402]})
        self.assertEqual([f for f in page.fetched() if f.endswith('.pack')],
                         ['pictures@2.under@4x.pack', 'pictures@4x.pack'])
        self.assertFalse(any('respirello:' in line for line in page.console()), page.console())

    def type_into_label(self, page, text):
        # Typed into the page's box over the field (the browser draws it there), then Return: the
        # box goes and the canvas draws the label.
        page.call('Input.dispatchKeyEvent', type='keyDown', text=text, unmodifiedText=text)
        page.call('Input.dispatchKeyEvent', type='keyUp')
        enter = dict(key='Enter', code='Enter', windowsVirtualKeyCode=13)
        page.call('Input.dispatchKeyEvent', type='keyDown', text='\r', **enter)
        page.call('Input.dispatchKeyEvent', type='keyUp', **enter)

    def face_fetches(self, page):
        return [e for e in page.events if e.get('method') == 'Network.requestWillBeSent' and
                e['params']['request']['url'].split('?')[0].endswith('/' + EMOJI_FACE)]

    def test_the_emoji_face_is_fetched_when_a_text_first_needs_it_and_the_page_goes_on(self):
        Quiet.face_asked.clear()
        Quiet.face_held = threading.Event()
        self.addCleanup(setattr, Quiet, 'face_held', None)
        self.addCleanup(Quiet.face_held.set)
        page = self.open('?open=etichetta&notifications=allow',
                         width=320, height=568, scale=2, mobile=True, user_agent=IPHONE, touch=True)
        self.assertNotIn(EMOJI_FACE, page.fetched())
        self.assertEqual(page.red_pixels(LABEL_LINES), 0)
        # A timer and animation frames of the page's own, which run only while nothing blocks it.
        page.evaluate('window.ticks = 0; setInterval(function() { ++window.ticks; }, 20);'
                      'window.frames = 0; (function frame() { ++window.frames; '
                      'requestAnimationFrame(frame); })();')
        # An alarm clock, which DejaVu lacks, typed into the label.
        self.type_into_label(page, '\u23f0')
        self.assertTrue(Quiet.face_asked.wait(20), 'the page never asked for the emoji face')
        # While the face is held back the page goes on: its timer and frames run, the answer to a
        # script comes, and the clock shows as the missing-glyph box.
        ticks, frames = page.evaluate('[window.ticks, window.frames]')
        page.settle()
        ticks_after, frames_after = page.evaluate('[window.ticks, window.frames]')
        self.assertGreater(ticks_after, ticks + 5)
        self.assertGreater(frames_after, frames)
        self.assertEqual(page.red_pixels(LABEL_LINES), 0)
        # The face comes: the clock is drawn again, in colour, with nothing more typed; the face,
        # opened again, is not fetched again.
        Quiet.face_held.set()
        page.wait_for(lambda: page.red_pixels(LABEL_LINES) > 50, 30)
        page.settle()
        self.assertEqual(len(self.face_fetches(page)), 1)
        self.assertFalse(any('respirello:' in line for line in page.console()), page.console())

    def test_an_emoji_face_that_cannot_be_fetched_is_said_once_and_emoji_stay_boxes(self):
        Quiet.face_asked.clear()
        Quiet.face_missing = True
        self.addCleanup(setattr, Quiet, 'face_missing', False)
        page = self.open('?open=etichetta&notifications=allow',
                         width=320, height=568, scale=2, mobile=True, user_agent=IPHONE, touch=True)
        # An alarm clock and a pill, two characters only the face has.
        self.type_into_label(page, '\u23f0\U0001f48a')
        self.assertTrue(Quiet.face_asked.wait(20), 'the page never asked for the emoji face')
        page.wait_for(lambda: any('emoji face' in line for line in page.console()), 20)
        page.settle()
        said = [line for line in page.console() if 'emoji face' in line]
        self.assertEqual(len(said), 1, said)
        self.assertIn('404', said[0])
        self.assertEqual(len(self.face_fetches(page)), 1)
        self.assertEqual(page.red_pixels(LABEL_LINES), 0)

    def test_turned_sideways_the_canvas_follows_and_the_device_keeps_its_shape(self):
        page = self.open(width=320, height=568, scale=2, mobile=True, user_agent=IPHONE, touch=True)
        page.metrics(568, 320, 2, True)
        page.settle()
        canvas = page.canvas()
        self.assertEqual(canvas, {'left': 0, 'top': 0, 'width': 568, 'height': 320,
                                  'pixels': [1136, 640]})
        # The phone's screen stands in the middle with bars: its button is where the bars put it.
        middle = at_device_pixel(canvas, (640, 1136), (320, 568))
        self.assert_notice_held_then_freed(
            page, page.tap, lambda: page.drag((middle[0], 250), (middle[0], 80)),
            at_device_pixel(canvas, (640, 1136), CONSENTI))

    def test_a_desktop_is_an_iphone_5_in_a_frame_and_the_mouse_is_the_finger(self):
        page = self.open(width=1280, height=800, scale=1, mobile=False)
        canvas = page.canvas()
        self.assertEqual(canvas['pixels'], [640, 1136])
        self.assertAlmostEqual(canvas['height'], 720, delta=0.5)
        self.assertAlmostEqual(canvas['width'], 720 * 640 / 1136, delta=0.5)
        self.assertAlmostEqual(canvas['left'], (1280 - canvas['width']) / 2, delta=0.5)
        self.assertIn('pictures@2.pack', page.fetched())
        x = canvas['left'] + canvas['width'] / 2
        self.assert_notice_held_then_freed(
            page, page.click, lambda: page.mouse_drag((x, 600), (x, 200)),
            at_device_pixel(canvas, (640, 1136), CONSENTI))

    def test_url_options_pick_the_device_and_bad_ones_are_said_and_left_out(self):
        page = self.open('?device=ipad&colour=red&notifications=maybe',
                         width=320, height=568, scale=2, mobile=True, user_agent=IPHONE, touch=True)
        fetched = page.fetched()
        self.assertIn('pictures@2x.pack', fetched)  # the iPad's variant, not the viewport's
        self.assertNotIn('pictures@2.pack', fetched)
        self.assertNotIn(EMOJI_FACE, fetched)
        problems = [line for line in page.console() if line.startswith('respirello: the URL option')]
        self.assertEqual(len(problems), 2, problems)
        self.assertIn('?colour', problems[0] + problems[1])
        self.assertIn('?notifications=maybe', problems[0] + problems[1])
        # The prompt is still asked: the bad answer was left out, not taken.
        canvas = page.canvas()
        self.assertEqual(canvas['pixels'], [640, 1136])
        self.assert_notice_held_then_freed(
            page, page.tap, lambda: page.drag(*GATE_DRAG),
            at_device_pixel(canvas, (768, 1024), (768 * 455 / 640, 1024 * 693 / 1136)))


if __name__ == '__main__':
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip().splitlines()[-1])
    SITE = os.path.abspath(sys.argv.pop(1))
    unittest.main()
