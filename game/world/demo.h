// The demonstration frame loop the placeholder main program runs: first the
// title background behind flat, gouraud and textured console packets, then
// the demo level model seen from a camera orbiting it, drawn through a view,
// the ordering table and the primitive pipeline at the paced 30 frames a
// second.
#pragma once
#include <cstdint>

// The level model the demo loads as an environment, and the title frames
// shown before it (while it loads through the spool queue).
constexpr char DEMO_LEVEL_NAME[] = "park";
constexpr char DEMO_LEVEL_PATH[] = "data\\park.psx";
constexpr int DEMO_TITLE_FRAMES = 60;

// Runs frames until the host's frame count is reached or the window is asked
// to close (the program options decide; no count: until the close).
void Demo_RunFrameLoop();
// One frame's packets into the current buffer (frame number animates them).
void Demo_DrawPackets(uint32_t frame);
// The demo's texture: made on first use, dropped by Demo_Free.
void Demo_Free();

// The level: file access, spool regions, palettes and the model renderer set
// up, and the level model queued when the data holds it.
void Demo_LevelBegin();
// Whether the level is loaded and its items are in the environment chain.
bool Demo_LevelReady();
// One frame of the level seen from the orbiting camera; the level frame
// number moves it, 0 looking along +z from 3000 units before the centre.
void Demo_DrawLevel(uint32_t frame);
// Frees the level's regions and palettes and closes file access.
void Demo_LevelEnd();

// Sound: the shell bank, a looping playlist track, and the shell's select
// sound whenever Cross is pressed.
constexpr char DEMO_SOUND_BANK[] = "shell.vab";
constexpr int32_t DEMO_MUSIC_GROUP = 3;  // (3, 1): track 16, QEVX16.ogg
constexpr int32_t DEMO_MUSIC_INDEX = 1;
constexpr int32_t DEMO_CROSS_EFFECT = 144;
constexpr int32_t DEMO_CROSS_VOLUME = 8192;

// Start-up of the pads, the music state and the shell bank, then the track.
void Demo_SoundBegin();
// Once a frame: both pads read, Cross answered, the music kept going.
void Demo_SoundFrame();
// The music stopped, then every sound and the shell bank.
void Demo_SoundEnd();
// Test seam: called once a frame right after the frame's pad and sound step,
// with the frame number (null: none).
void Demo_SetFrameHook(void (*hook)(int frame));
