/*
 * Holds three fixed messages: one without data, one with a discount entry and one whose
 * actionSelected entry alert_for_push shows as ButtonID:apri.
 */
#include "app/push_samples.h"

namespace app {

std::vector<simulator::PushSample> push_samples() {
    return {
        {"Oggi la concentrazione di pollini è alta: tieni a portata di mano il farmaco al bisogno.",
         std::nullopt},
        {"Nuovi contenuti disponibili nella pagina informativa.",
         nlohmann::json{{"discount", "10"}}},
        {"Promemoria di prova", nlohmann::json{{"actionSelected", "apri"}}},
    };
}

}  // namespace app
