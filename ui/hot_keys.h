// The two global hot keys: Home removes one pair, End removes them all.
#pragma once

#include <cstdint>

inline constexpr std::int32_t HomeVirtualKey = 0x24;
inline constexpr std::int32_t EndVirtualKey = 0x23;
inline constexpr std::int32_t NoModifiers = 0;

// The ids the hot-key facility gave the two keys; 0 until InstallHotKeys,
// never cleared.
extern std::int32_t HomeHotKeyId;
extern std::int32_t EndHotKeyId;

// The created event of MainWindow: registers Home, then End.
void InstallHotKeys();
// The about-to-be-destroyed event of MainWindow: unregisters Home, then End.
void RemoveHotKeys();
// The notification event of 标签1: runs the command of whichever id matches.
// `extra` is not looked at.
void DispatchHotKey(std::int32_t hotKeyId, std::int32_t extra);
