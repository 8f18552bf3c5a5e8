#pragma once
// The numbers the error report gives as "line": one per step of the quiz that can fail.
namespace quiz::Location {

inline constexpr int StartUp = 100;
inline constexpr int SettingsRead = 110;
inline constexpr int CategoryFiles = 120;
inline constexpr int Menu = 130;
inline constexpr int PrintOptions = 140;
inline constexpr int PrinterCodeDialogue = 150;
inline constexpr int Game = 300;
// Printing uses 400 and up: 400 + the printed line's own number, so a report names the line.
inline constexpr int Printing = 400;
inline constexpr int PrinterFinish = 380;
inline constexpr int SettingsWrite = 390;

}  // namespace quiz::Location
