// "game.cfg": the user's configuration, its built-in default text, the display
// modes the setup dialog and the graphics options offer, the settings read
// from it at start-up, and the save of the options screens.
#pragma once
#include <cstdint>
#include <string>

struct IniFile;

// A display mode: size in pixels, GFXFormat code (0 = 32-bit, 2 = 16-bit) and
// refresh rate (0 = the adapter's default).
struct GFXMode
{
    int width;
    int height;
    int format;
    int refresh;
};

struct GFXModeEntry
{
    const char* label;
    GFXMode mode;
};

#define GFX_MODE_COUNT 8
extern const GFXModeEntry GFXModeList[GFX_MODE_COUNT]; // the modes offered, smallest first

// The process-wide start-up flags: set by the command line and the start-up, read by the game.
#define FLAG_SETUP 0x1     // option setup given
#define FLAG_MAP 0x2       // option map given (cleared once the map was used)
#define FLAG_SKIPINTRO 0x4 // option skipintro or map given
#define FLAG_QUIT 0x8      // setup dialog closed by its close box
#define FLAG_NOAUDIO 0x10  // [audio] enable is 0
extern uint32_t StartupFlags;
extern std::string MapArgPath; // the level of option map, "Main\\Maps\\" and its file

// Settings read from the configuration at start-up.
extern float RunScale;   // creature running factor, [game] runScale
extern bool NoLightmaps; // [graphics] lightmap is not exactly 1
extern std::string CloudLevelPath, CreditsLevelPath, CreditsScenePath, LevelListPath;
extern std::string ProfileFolderPath; // the user's "Save" folder, where the profiles live
// The user's folder for what scenes write, a folder per level inside it; empty: they write nothing.
extern std::string ScriptFolderPath;

extern const char ConfigDefaultText[];    // the text a missing "game.cfg" starts from
int ConfigWriteDefault(const char* path); // creates or truncates the file with it; 0 when it cannot

// Where the current settings come from when the options screens save them; a
// missing source leaves that part of the file as it is.
struct ConfigSources
{
    int (*getMode)(GFXMode* out);              // the display mode in use
    int (*getVolumes)(int* sound, int* music); // 0 leaves the volumes as they are (no audio)
    int (*saveBindings)(IniFile* ini);         // the input bindings into the [input] section
};
void ConfigSetPath(const char* path); // the "game.cfg" of this user
const char* ConfigGetPath();
void ConfigSetSources(const ConfigSources* sources); // copied; null forgets them
// Stores the display mode, the lightmap choice, the volumes and the bindings
// into "game.cfg", keeping everything else; 0 when it could not be saved (logged,
// and the old file stays). A mode given is stored instead of the one in use (a
// mode chosen in a window, for full screen).
int ConfigSaveOptions(const GFXMode* mode = nullptr);
