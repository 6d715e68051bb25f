/*
 * Joins fixed Italian sentences into OpenFault values that share one title. kNothingStored and
 * kept_aside hold the wording that several alerts have in common. Nothing here looks at the
 * database, so the caller must pick the function that fits what happened.
 */
#include "data/faults.h"

namespace data {

namespace {

constexpr const char* kTitle = "Attenzione!";
// Serves as a whole message and as the end of longer ones, so it must stay a complete sentence.
constexpr const char* kNothingStored =
    "Non è possibile salvare i dati su questo dispositivo: durante questa sessione non verrà "
    "memorizzato nulla.";

std::string kept_aside(const std::string& aside_name) {
    // Ends with a full stop and no space; callers start their continuation with one.
    return "I dati salvati erano danneggiati e sono stati conservati a parte con il nome \"" +
           aside_name + "\".";
}

}  // namespace

OpenFault cannot_store_fault() {
    return {kTitle, kNothingStored};
}

OpenFault in_use_fault() {
    return {kTitle,
            "I dati salvati sono in uso da un altro programma e ora non possono essere letti né "
            "aggiornati: durante questa sessione non verrà memorizzato nulla e i promemoria già "
            "programmati restano come sono. Chiudi l'altro programma e riapri l'app."};
}

OpenFault in_use_write_fault() {
    return {kTitle,
            "I dati salvati sono in uso da un altro programma e non è stato possibile aggiornarli: "
            "quanto fatto in questa sessione potrebbe non essere memorizzato. Chiudi l'altro "
            "programma e riapri l'app."};
}

OpenFault damaged_fault(const std::string& aside_name) {
    return {kTitle, kept_aside(aside_name) +
                        " È stato creato un nuovo archivio, quindi l'Informativa Privacy verrà "
                        "chiesta di nuovo."};
}

OpenFault damaged_not_stored_fault(const std::optional<std::string>& aside_name) {
    if (aside_name) {
        return {kTitle, kept_aside(*aside_name) +
                            " Non è stato possibile creare un nuovo archivio. " + kNothingStored};
    }
    // std::string is needed here because a literal and a const char* cannot be added together.
    return {kTitle, std::string("I dati salvati sono danneggiati e non è stato possibile metterli "
                                "da parte: restano dove sono. ") +
                        kNothingStored};
}

}  // namespace data
