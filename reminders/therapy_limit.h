// The most therapies the user may store, and what the app says when that many are stored.
#pragma once

namespace reminders {

inline constexpr int kMostTherapies = 4;
inline constexpr const char* kTherapyLimitTitle = "Info";
inline constexpr const char* kTherapyLimitMessage = "Raggiunto numero max di Terapie";

}  // namespace reminders
