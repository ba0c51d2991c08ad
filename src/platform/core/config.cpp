/*
 * Holds the start-up settings as globals, writes the default configuration text and saves the
 * options back to it. ConfigSaveOptions edits the file ConfigSetPath named through the INI
 * helpers, so keys it doesn't set stay. The display mode, volumes and bindings come from function
 * pointers given to ConfigSetSources, which keeps this code free of the graphics, audio and input
 * layers. The path must be set before a save.
 */
#include "platform/core/config.h"
#include "platform/core/errorlog.h"
#include "platform/core/ini.h"
#include "sys/files/files.h"

#include <cstring>

uint32_t StartupFlags;
std::string MapArgPath;
float RunScale;
bool NoLightmaps;
std::string CloudLevelPath, CreditsLevelPath, CreditsScenePath, LevelListPath;
std::string ProfileFolderPath;
std::string ScriptFolderPath;

// The two smallest modes are 320x240, as their labels say.
const GFXModeEntry GFXModeList[GFX_MODE_COUNT] = {
    {"320x240x16", {320, 240, 2, 0}},   {"320x240x32", {320, 240, 0, 0}},
    {"640x480x16", {640, 480, 2, 0}},   {"640x480x32", {640, 480, 0, 0}},
    {"800x600x16", {800, 600, 2, 0}},   {"800x600x32", {800, 600, 0, 0}},
    {"1024x768x16", {1024, 768, 2, 0}}, {"1024x768x32", {1024, 768, 0, 0}},
};

// A raw string, so each backslash in the paths is one literal character and needs no doubling.
const char ConfigDefaultText[] = R"([graphics]
fullscreen=1
width=640
height=480
bpp=0
refreshrate=0
lightmap=1
[audio]
enable=1
3DAlgo=3DALG_DEFAULT
frequency=44100
musicvol=100
soundvol=100
[game]
cloudLevel=Maps\cloud.bsp
creditsLevel=Maps\credits.bsp
creditsScene=Maps\Credits_The_Makers.scn
tutorialLevel=Maps\tutorial_basic.bsp
levelList=levels.cfg
soundList=sounds.cfg
loadImg=Textures\Misc\loading.tga
viewrotX=-20
viewrotY=0
viewrotZ=0
viewdist=160
viewspd=3
downspd=300
hurtInvulDelay=2000
runScale=2
[HUD]
blank=textures\portraits\blank_port.jpg
select=textures\portraits\select_port.tga
ouch=textures\portraits\ouch_port.tga
health=textures\portraits\healthpt.tga
fntSize=0.028125
fntType=Comic Sans
goalSX=0.7875
goalSY=0.808333
goalEX=0.8859375
goalEY=0.939583
goalFNTX=0.89375
goalFNTY=0.833333
startX=0.0234375
startY=0.80833
endX=0.121875
endY=0.939583
space=0.03125
selectMDL=Models\Misc\select.ms3d
selectDelay=3000
selectRotSpd=4
[input]
tapDelay=150
)";

int ConfigWriteDefault(const char* path)
{
    FILE* f = SysFileOpen(path, "w");
    if (!f) return 0;
    bool ok =
        fwrite(ConfigDefaultText, 1, strlen(ConfigDefaultText), f) == strlen(ConfigDefaultText);
    // fclose stands first so that the file is closed even after a short write; its result counts
    // because buffered bytes may only fail to reach the disk here.
    ok = fclose(f) == 0 && ok;
    return ok ? 1 : 0;
}

static std::string s_configPath;
static ConfigSources s_sources;

void ConfigSetPath(const char* path)
{
    s_configPath = path ? path : "";
}

const char* ConfigGetPath()
{
    return s_configPath.c_str();
}

void ConfigSetSources(const ConfigSources* sources)
{
    s_sources = sources ? *sources : ConfigSources{};
}

int ConfigSaveOptions(const GFXMode* chosen)
{
    // Without a path the save fails quietly, with no log entry, unlike the failures below.
    if (s_configPath.empty()) return 0;
    IniFile* ini = IniOpen(s_configPath.c_str());
    if (!ini)
    {
        ErrorLogAdd("ConfigSaveOptions", ("Unable to open " + s_configPath).c_str());
        return 0;
    }
    GFXMode mode;
    if (chosen) mode = *chosen;
    // A chosen mode short-circuits the test, so getMode is not called and cannot overwrite it.
    // With neither a chosen mode nor a successful getMode, mode is never read.
    if (chosen || (s_sources.getMode && s_sources.getMode(&mode)))
    {
        IniSetInt(ini, "graphics", "width", mode.width);
        IniSetInt(ini, "graphics", "height", mode.height);
        IniSetInt(ini, "graphics", "bpp", mode.format);
        IniSetInt(ini, "graphics", "refreshrate", mode.refresh);
    }
    // The key has the opposite sense of the flag: NoLightmaps true is stored as lightmap=0.
    IniSetInt(ini, "graphics", "lightmap", NoLightmaps ? 0 : 1);
    // Left unset on purpose of the test below: both are read only after getVolumes returned
    // nonzero.
    int sound, music;
    if (s_sources.getVolumes && s_sources.getVolumes(&sound, &music))
    {
        IniSetInt(ini, "audio", "soundvol", sound);
        IniSetInt(ini, "audio", "musicvol", music);
    }
    if (s_sources.saveBindings) s_sources.saveBindings(ini);
    // The result is kept so that the INI is closed on success and failure alike before anything is
    // reported.
    bool ok = IniSave(ini);
    IniClose(&ini);
    if (!ok) ErrorLogAdd("ConfigSaveOptions", ("Unable to save " + s_configPath).c_str());
    return ok ? 1 : 0;
}
