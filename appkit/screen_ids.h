// The ids of the app's screens, each written once: the scene manager, the discard lists, the tab
// bar, the moves between screens and the reminders' payloads name screens only through these.
#pragma once

#include <array>

namespace appkit::screen {

// The home cover and the pages reached from it.
inline constexpr const char* kInfo = "info";
inline constexpr const char* kPresentazione = "presentazione";
inline constexpr const char* kPrivacy = "privacy";
inline constexpr const char* kValuta = "valuta";
inline constexpr const char* kValuta2 = "valuta2";
// The self-assessment: its six questions in order, the result and the archive.
inline constexpr std::array<const char*, 6> kQuestions = {
    "autovaluta1", "autovaluta2", "autovaluta3", "autovaluta4", "autovaluta5", "autovaluta6",
};
inline constexpr const char* kFirstQuestion = kQuestions[0];
inline constexpr const char* kZona = "zona";
inline constexpr const char* kArchivio = "archivio";
// The therapy reminders: the list, the new reminder over it, the label over that.
inline constexpr const char* kNotifica = "notifica";
inline constexpr const char* kMemo = "memo";
inline constexpr const char* kEtichetta = "etichetta";
// The pollen flow: the mode choice, the region map, the locator and the board.
inline constexpr const char* kScelta = "scelta";
inline constexpr const char* kPollini = "pollini";
inline constexpr const char* kLocazione = "locazione";
inline constexpr const char* kManuale = "manuale";

}  // namespace appkit::screen
