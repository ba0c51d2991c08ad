// The World's scenes: the running scene stepped a statement a frame, the one
// queued behind it and the level's end scene; the music and the ambient sound
// emitters.
#include <string>

#include "game/stage/stage.h"
#include "game/world/overlay.h"
#include "game/world/world.h"
#include "platform/audio/audio.h"
#include "platform/core/errorlog.h"
#include "platform/core/paths.h"
#include "script/script.h"
#include "sys/audio/sysaudio.h"

// The whole file without a label, else the section between [label_begin] and [label_end].
static Script* _SceneScriptLoad(void* owner, const char* file, const char* label)
{
    if (!label || !*label) return ScriptLoad(owner, file, nullptr, nullptr);
    std::string begin = std::string("[") + label + "_begin]";
    std::string end = std::string("[") + label + "_end]";
    return ScriptLoad(owner, file, begin.c_str(), end.c_str());
}

static void _SceneFree(void* owner, Script** script)
{
    if (!*script) return;
    ScriptDestroy(owner, script);
    *script = nullptr;
}

bool World::SceneLoad(const char* file, const char* label)
{
    _SceneFree(&sceneOwner, &queuedScene);
    if (!runningScene)
        runningScene = _SceneScriptLoad(&sceneOwner, file, label);
    else
        queuedScene = _SceneScriptLoad(&sceneOwner, file, label);
    if (!runningScene)
    {
        ErrorLogAdd("World Cutscene", "Error loading scene");
        return false;
    }
    hud.Show(false);
    return true;
}

bool World::EndSceneLoad(const char* file, const char* label)
{
    _SceneFree(&sceneOwner, &endScene);
    endScene = _SceneScriptLoad(&sceneOwner, file, label);
    if (!endScene)
    {
        ErrorLogAdd("World Cutscene", "Error loading scene");
        return false;
    }
    return true;
}

bool World::ScenePlay(const char* label)
{
    std::string file = mapPath;
    file.resize(PathGetExtension(file.c_str()) - file.c_str());
    file += ".scn";
    return SceneLoad(file.c_str(), label);
}

void World::SceneStop()
{
    // A scene cut short leaves the camera as one that ran to its end: a flight's long glide
    // would trail the creature for the rest of the level.
    if (runningScene) view.SetDelay(500);
    _SceneFree(&sceneOwner, &runningScene);
    hud.Show(true);
}

void World::SceneStopAll()
{
    if (runningScene) view.SetDelay(500);
    _SceneFree(&sceneOwner, &runningScene);
    hud.Show(true);
    _SceneFree(&sceneOwner, &queuedScene);
    _SceneFree(&sceneOwner, &endScene);
}

void World::EndScenePlay()
{
    flags |= WF_RETURNAFTERSCENE;
    _SceneFree(&sceneOwner, &runningScene);
    hud.Show(true);
    hud.Show(false);
    runningScene = endScene;
    endScene = nullptr;
}

bool World::SceneUpdate()
{
    if (runningScene)
    {
        if (ScriptStep(&sceneOwner, runningScene) == SCRIPT_END)
        {
            _SceneFree(&sceneOwner, &runningScene);
            hud.Show(true);
            view.SetDelay(500);
        }
        return true;
    }
    if (flags & WF_RETURNAFTERSCENE)
    {
        flags &= ~WF_RETURNAFTERSCENE;
        // A stage whose every level is done returns to the hub without the creature's place.
        if (StageIsComplete(CurrentStage))
        {
            CurrentLevel = 0;
            LoadReturnPoint(false, false, true);
        }
        else
            LoadReturnPoint(true, true, true);
        return true;
    }
    if (queuedScene)
    {
        runningScene = queuedScene;
        queuedScene = nullptr;
        return true;
    }
    return false;
}

void World::MusicPlay(const char* file)
{
    if (!file || musicFile == file) return;
    if (musicStream) SysAudioStreamFree(musicStream);
    musicStream = 0;
    musicFile = "none";
    musicStream = SysAudioStreamCreateFile(file, SYSAUDIO_STREAM_PRESCAN);
    musicFile = file;
    if (musicStream) SysAudioStreamPlay(musicStream, 0, SYSAUDIO_SAMPLE_LOOP);
}

void World::MusicStop()
{
    if (musicStream) SysAudioStreamFree(musicStream);
    musicStream = 0;
    musicFile = "none";
}

ObjectID World::AddSound(const char* name, const char* file, const vec3& position,
                         const vec3& orientation, float minDist, float maxDist, bool loop)
{
    SysAudioVector pos = {position.x, position.y, position.z};
    SysAudioVector orient = {orientation.x, orientation.y, orientation.z};
    AmbientSound* s = new AmbientSound(name, file, pos, orient, minDist, maxDist, loop);
    sounds.push_back(s->id);
    return s->id;
}

void World::AddImage(Overlay* image)
{
    if (image) images.push_back(image->id);
}

void World::AddDialog(Overlay* dialog)
{
    if (dialog) dialogs.push_back(dialog->id);
}

void World::ResetDialogFonts()
{
    for (const ObjectID& id : dialogs)
        if (Overlay* o = IDPoolGet<Overlay>(id)) o->ResetFont();
}
