// The menus' samples, for menus and items alike: loaded from under "Main", played with a note
// to the test hook.
#pragma once
#include <cstdint>
#include <string>

// Tests: told of every menu sample played (the item's own or the menu's), with its channel.
typedef void (*MenuSoundHook)(uint32_t sample, uint32_t channel);
void MenuSoundSetHook(MenuSoundHook hook);        // null: none
uint32_t MenuSamplePlay(uint32_t sample);         // plays it and tells the hook; the channel
uint32_t MenuSampleLoad(const std::string& path); // at most 10 playbacks at once; 0 when it fails
