#include "pollen/regioni.h"

#include <algorithm>

namespace pollen {

namespace {

// A name longer than this is no region's.
constexpr size_t kLongestName = 120;

const std::array<Regione, 20> kRegioni = {{
    {"Abruzzo", "ABR"},        {"Basilicata", "BAS"},
    {"Calabria", "CAL"},       {"Campania", "CAM"},
    {"Emilia Romagna", "EMR"}, {"Friuli Venezia Giulia", "FVG"},
    {"Lazio", "LAZ"},          {"Liguria", "LIG"},
    {"Lombardia", "LOM"},      {"Marche", "MAR"},
    {"Molise", "MOL"},         {"Piemonte", "PIE"},
    {"Puglia", "PUG"},         {"Sardegna", "SAR"},
    {"Sicilia", "SIC"},        {"Trentino Alto Adige", "TAA"},
    {"Toscana", "TOS"},        {"Umbria", "UMB"},
    {"Valle d'Aosta", "VDA"},  {"Veneto", "VEN"},
}};

// Apostrophes a geocoder or a keyboard may write instead of the plain one, in UTF-8.
constexpr std::string_view kApostrophes[] = {
    "\xE2\x80\x99",  // right single quotation mark
    "\xE2\x80\x98",  // left single quotation mark
    "\xCA\xBC",      // modifier letter apostrophe
    "\xC2\xB4",      // acute accent
    "`",
};
// What separates words besides a plain space and a hyphen, in UTF-8: the no-break and narrow
// no-break spaces, the typographic hyphens and the en dash.
constexpr std::string_view kSpaces[] = {"\xC2\xA0", "\xE2\x80\xAF", "\xE2\x80\x90", "\xE2\x80\x91",
                                        "\xE2\x80\x93"};

std::string normalise(std::string_view name) {
    const size_t slash = name.find('/');
    if (slash != std::string_view::npos) name = name.substr(0, slash);
    std::string out;
    out.reserve(name.size());
    bool space = false;  // a space is owed before the next character
    size_t i = 0;
    auto starts = [&](std::string_view s) { return name.substr(i, s.size()) == s; };
    while (i < name.size()) {
        const char c = name[i];
        std::string_view matched;
        for (auto a : kApostrophes)
            if (starts(a)) matched = a;
        if (!matched.empty() || c == '\'') {
            out += '\'';
            space = false;  // "d' Aosta" is "d'Aosta"
            i += matched.empty() ? 1 : matched.size();
            // Spaces right after an apostrophe are dropped.
            while (i < name.size() && (name[i] == ' ' || name[i] == '\t')) ++i;
            continue;
        }
        bool is_space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '-';
        size_t width = 1;
        for (auto s : kSpaces)
            if (starts(s)) {
                is_space = true;
                width = s.size();
            }
        if (is_space) {
            space = !out.empty() && out.back() != '\'';
            i += width;
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        ++i;
    }
    return out;
}

}  // namespace

const std::array<Regione, 20>& regioni() {
    return kRegioni;
}

const Regione* regione_esatta(std::string_view nome) {
    auto it = std::find_if(kRegioni.begin(), kRegioni.end(),
                           [&](const Regione& r) { return r.nome == nome; });
    return it == kRegioni.end() ? nullptr : &*it;
}

const Regione* regione_tollerante(std::string_view nome) {
    if (nome.empty() || nome.size() > kLongestName) return nullptr;
    if (const Regione* r = regione_esatta(nome)) return r;
    const std::string want = normalise(nome);
    if (want.empty()) return nullptr;
    auto it = std::find_if(kRegioni.begin(), kRegioni.end(),
                           [&](const Regione& r) { return normalise(r.nome) == want; });
    return it == kRegioni.end() ? nullptr : &*it;
}

RegioneScelta regione_da_indirizzo(std::string_view nome) {
    if (const Regione* r = regione_tollerante(nome))
        return {std::string(r->nome), std::string(r->sigla)};
    return {std::string(nome), ""};
}

}  // namespace pollen
