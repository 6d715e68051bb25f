// App-wide state: the values the screens share for one run. Nothing here is stored; what lasts
// goes through the database.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "appkit/pollen_report.h"

namespace appkit {

struct AppState {
    int delta_height = 480;       // layout height in content units
    std::optional<int> scelta;    // pollen mode: 0 manual, 1 automatic
    std::optional<int> risposta;  // the pending answer of the question shown
    int totale = 0;               // running score of the self-assessment
    std::string tipo_terapia = "Inserire nome terapia";
    int max_terapie = 0;
    int accetto_ = 0;  // the privacy check box: 1 ticked
    bool isTablet = false;
    double GUIScale = 1;
    std::string gameDB;  // full path of the database file

    // Reminders: the badge read at the latest home entry, the handles of the therapy reminders of
    // the latest arming (one per therapy, in stored order; none where the device refused), the
    // handle of the re-test reminder, and the delay of the latest next-occurrence computation.
    int badge_count = 0;
    std::vector<std::optional<uint64_t>> notificationId;
    std::optional<uint64_t> notifica_4sett;
    int64_t seg_reg = 0;

    // Pollen: the region chosen (name and three-letter code; unset until a screen sets them) and
    // the report of the latest good reply.
    std::optional<std::string> regione_scelta;
    std::optional<std::string> sigla_regione;
    PollenReport pollen;

    // Start-up's own.
    std::string letto_tot;  // the privacy flag read at start
    int delta_view = 0;     // the privacy gate's scroll-height correction
    std::string accetto = "false";
};

}  // namespace appkit
