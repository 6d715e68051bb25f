// The region code table: the twenty Italian regions by the names the app shows and the
// three-letter codes the pollen service knows them by, shared by the region map and the locator;
// and the lookups on it, exact (the table's own names, as the region map's buttons carry them) and
// tolerant (the names a reverse geocoder gives: official hyphenated or bilingual forms, any case,
// typographic apostrophes).
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace pollen {

struct Regione {
    std::string_view nome;   // as the app shows it, e.g. "Emilia Romagna"
    std::string_view sigla;  // e.g. "EMR"
};

// The twenty regions, in the order the table has always listed them.
const std::array<Regione, 20>& regioni();

// The region of exactly this name (same letters, case, spaces and apostrophe), or null.
const Regione* regione_esatta(std::string_view nome);

// The region a name stands for once both are brought to one form: the part before a "/" of a
// bilingual name, letters in lower case, hyphens and runs of spaces as one space, typographic
// apostrophes as the plain one, no space after an apostrophe; null when none matches.
const Regione* regione_tollerante(std::string_view nome);

// What the locator sets for the region name of an address: the table's name and code when the
// name matches a region, else the name as it came and an empty code (never a code left from an
// earlier choice).
struct RegioneScelta {
    std::string regione_scelta;
    std::string sigla_regione;
};
RegioneScelta regione_da_indirizzo(std::string_view nome);

}  // namespace pollen
