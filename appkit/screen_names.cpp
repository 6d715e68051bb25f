/*
 * Holds two fixed tables: the names of the app's twenty screens and, for each of them, the names
 * to discard when it is entered. The second is put together from runs of question names and
 * literal names by two small helpers. Both are static locals, built on the first call and handed
 * out by reference, so callers share one copy. Nothing is discarded here; the caller looks up the
 * entered screen and acts on the list.
 */
#include "appkit/screen_names.h"

#include <map>

namespace appkit {

// A name added here needs a row of its own in the table below as well; without one, discard_list
// answers with an empty list for it.
const std::vector<std::string>& screen_names() {
    static const std::vector<std::string> names = {
        "info",        "presentazione", "privacy",     "autovaluta1", "autovaluta2",
        "autovaluta3", "autovaluta4",   "autovaluta5", "autovaluta6", "zona",
        "archivio",    "valuta",        "valuta2",     "notifica",    "memo",
        "etichetta",   "scelta",        "pollini",     "locazione",   "manuale"};
    return names;
}

namespace {

using List = std::vector<std::string>;

// The questions from..to, skipping one.
List questions(int from, int to, int skip = 0) {
    // Both ends are included: questions(1, 5, 3) gives autovaluta1, 2, 4 and 5. The default skip
    // of 0 leaves nothing out, because the ranges used start at 1 or 2.
    List out;
    for (int i = from; i <= to; ++i)
        if (i != skip) out.push_back("autovaluta" + std::to_string(i));
    return out;
}

// `a` is taken by value, so the append works on the function's own copy. The order is kept, `b`
// after `a`, and repeated names are not removed.
List join(List a, const List& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Order matters within a list, which is why memo nests two joins: etichetta has to come ahead of
// the questions. No list holds its own key, so a screen never discards itself on entry. memo
// leaves out notifica, and etichetta leaves out both memo and notifica, so the screens they lie
// over are spared.
const std::map<std::string, List>& lists() {
    static const std::map<std::string, List> table = {
        {"info", join(questions(1, 6), {"memo", "archivio", "presentazione", "zona", "notifica",
                                        "etichetta", "pollini", "scelta", "locazione"})},
        {"presentazione", join(questions(1, 6), {"memo", "archivio", "info", "zona", "notifica",
                                                 "etichetta", "privacy"})},
        {"privacy", join(questions(1, 6), {"memo", "archivio", "presentazione", "info", "zona",
                                           "notifica", "etichetta"})},
        {"autovaluta1",
         join(questions(2, 6), {"memo", "archivio", "presentazione", "info", "zona", "notifica",
                                "etichetta", "pollini", "scelta", "privacy", "locazione"})},
        {"autovaluta2",
         join(questions(1, 5, 2), {"memo", "archivio", "presentazione", "info", "zona"})},
        {"autovaluta3",
         join(questions(1, 5, 3), {"memo", "archivio", "presentazione", "info", "zona"})},
        {"autovaluta4",
         join(questions(1, 5, 4), {"memo", "archivio", "presentazione", "info", "zona"})},
        {"autovaluta5",
         join(questions(1, 4), {"memo", "archivio", "presentazione", "info", "zona"})},
        {"autovaluta6",
         join(questions(1, 5), {"memo", "archivio", "presentazione", "info", "zona"})},
        {"zona", join(questions(1, 6), {"memo", "archivio", "presentazione", "info", "notifica"})},
        {"valuta",
         join(questions(1, 6), {"memo", "archivio", "presentazione", "zona", "valuta2", "notifica",
                                "etichetta", "pollini", "scelta", "privacy", "locazione"})},
        {"valuta2", join(questions(1, 5), {"memo", "archivio", "presentazione", "zona", "valuta",
                                           "notifica", "etichetta"})},
        {"notifica",
         join(questions(1, 6), {"archivio", "presentazione", "zona", "valuta", "valuta2", "memo",
                                "etichetta", "info", "pollini", "scelta", "privacy", "locazione"})},
        {"memo", join(join({"etichetta"}, questions(1, 6)),
                      {"archivio", "presentazione", "zona", "valuta", "valuta2", "info"})},
        {"etichetta",
         join(questions(1, 5), {"archivio", "presentazione", "zona", "valuta", "valuta2", "info"})},
        {"archivio",
         join(questions(1, 6), {"memo", "presentazione", "info", "zona", "notifica", "etichetta"})},
        {"scelta",
         join(questions(1, 6), {"memo", "archivio", "presentazione", "zona", "valuta2", "notifica",
                                "etichetta", "pollini", "manuale", "privacy", "locazione"})},
        {"pollini", join(questions(1, 6), {"memo", "archivio", "presentazione", "zona", "valuta2",
                                           "notifica", "etichetta", "manuale"})},
        {"locazione", join(questions(1, 6), {"memo", "archivio", "info", "zona", "notifica",
                                             "etichetta", "pollini", "scelta", "manuale"})},
        {"manuale", join(questions(1, 6), {"memo", "archivio", "info", "zona", "notifica",
                                           "etichetta", "pollini", "scelta", "locazione"})},
    };
    return table;
}

}  // namespace

const std::vector<std::string>& discard_list(const std::string& entered) {
    // The function returns a reference, so an unknown name needs an empty list that outlives the
    // call.
    static const List none;
    auto it = lists().find(entered);
    return it == lists().end() ? none : it->second;
}

}  // namespace appkit
