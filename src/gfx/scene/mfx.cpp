// Material effect records and the ".mfx" text format.
#include "gfx/scene/mfx.h"
#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "gfx/scene/scene_local.h"
#include "platform/core/paths.h"
#include "sys/files/files.h"

#include <cctype>
#include <cstring>
#include <new>
#include <string>

// Models share the texture cache: every name loads once and is counted by references.
static Texture* _CacheCreate(const char* path)
{
    return TextureCreate(0, path, false, 0);
}
static void _CacheAddRef(Texture* t)
{
    TextureAddRef(t);
}
static void _CacheRelease(Texture* t)
{
    TextureRelease(&t);
}
// The model loader and the model cache reach textures through this table too. Its create hands
// over one reference, which the caller has to release.
_SceneTextureHooks _sceneTextures = {_CacheCreate, _CacheAddRef, _CacheRelease, TextureSet};

MaterialFX* MaterialFXCreate()
{
    // The parentheses zero the record: destroy and the texture setter test the texture pointers
    // for null.
    MaterialFX* fx = new (std::nothrow) MaterialFX();
    if (!fx) return nullptr;
    // Apply sends every stage's transform to the device, whatever the file set, so a zeroed matrix
    // must not be left here.
    for (MFXStage& s : fx->stages) MatIdentity(&s.transform);
    return fx;
}

void MaterialFXDestroy(MaterialFX** fx)
{
    if (!fx || !*fx) return;
    for (Texture*& t : (*fx)->textures)
        if (t) _sceneTextures.release(t);
    delete *fx;
}

// Keeps one entry per state, at the place where it first appeared: setting 7 to 1, 9 to 2 and then
// 7 to 0 leaves {7, 0}, {9, 2}. Restore depends on this, because a second entry for 7 would save
// the first one's value and write that back last.
static void _MFXSet(std::vector<MFXState>& list, uint32_t state, uint32_t value)
{
    for (MFXState& e : list)
        if (e.state == state)
        {
            e.value = value;
            return;
        }
    list.push_back({state, value, 0});
}

static bool _StageOk(const MaterialFX* fx, int stage)
{
    return fx && stage >= 0 && stage < MFX_STAGES;
}

void MaterialFXSetRenderState(MaterialFX* fx, uint32_t state, uint32_t value)
{
    if (fx) _MFXSet(fx->render, state, value);
}

void MaterialFXSetStageState(MaterialFX* fx, int stage, uint32_t state, uint32_t value)
{
    if (_StageOk(fx, stage)) _MFXSet(fx->stage[stage], state, value);
}

void MaterialFXSetStageTexture(MaterialFX* fx, int stage, Texture* tex)
{
    if (!_StageOk(fx, stage)) return;
    // Referenced before the release: if the stage already holds tex by its last reference, the
    // other order would free it first. A null tex just empties the stage.
    if (tex) _sceneTextures.addRef(tex);
    if (fx->textures[stage]) _sceneTextures.release(fx->textures[stage]);
    fx->textures[stage] = tex;
}

static void _MFXSetNumbers(MaterialFX* fx, int stage, int set, const float v[8])
{
    if (_StageOk(fx, stage)) std::memcpy(fx->stages[stage].sets[set], v, sizeof(float) * 8);
}

void MaterialFXSetTexRotate(MaterialFX* fx, int stage, const float v[8])
{
    _MFXSetNumbers(fx, stage, 0, v);
}
void MaterialFXSetTexScale(MaterialFX* fx, int stage, const float v[8])
{
    _MFXSetNumbers(fx, stage, 1, v);
}
void MaterialFXSetTexTranslate(MaterialFX* fx, int stage, const float v[8])
{
    _MFXSetNumbers(fx, stage, 2, v);
}

void MaterialFXEnableTexAnim(MaterialFX* fx, int stage, bool on)
{
    if (_StageOk(fx, stage)) fx->stages[stage].animate = on ? 1 : 0;
}

// Device numbers are DWORDs: values above 2^31 (and negative spellings) wrap to 32 bits.
static uint32_t _Dword(int64_t v)
{
    // Both -1 and 4294967295 become 0xFFFFFFFF.
    return (uint32_t)(uint64_t)v;
}

// A statement is a keyword, an underscore and its values: "render_7=1" gives the keyword "render",
// leaves s at "7=1" and sets state 7 to 1. One that does not match is dropped without stopping the
// rest.
void _MFXParseStatement(const char* text, MaterialFX* fx, const char* mfxPath)
{
    const char* s = text;
    while (std::isspace((unsigned char)*s)) s++;
    const char* word = s;
    while (*s && *s != '_' && !std::isspace((unsigned char)*s)) s++;
    std::string keyword(word, s);
    while (std::isspace((unsigned char)*s)) s++;
    // Blank text after the last ';' ends here.
    if (*s != '_') return;
    s++;
    // 64 bits wide, so that the stage is range-checked before it is narrowed: 4294967296 cast to
    // int first would become 0 and pass.
    int64_t a = 0, b = 0, c = 0;
    if (SysStrICmp(keyword.c_str(), "render") == 0)
    {
        if (_SceneScan(&s, "%d=%d", &a, &b) == 2)
            MaterialFXSetRenderState(fx, _Dword(a), _Dword(b));
    }
    else if (SysStrICmp(keyword.c_str(), "texture") == 0)
    {
        if (_SceneScan(&s, "%d_%d=%d", &a, &b, &c) == 3 && a >= 0 && a < MFX_STAGES)
            MaterialFXSetStageState(fx, (int)a, _Dword(b), _Dword(c));
    }
    else if (SysStrICmp(keyword.c_str(), "textureimg") == 0)
    {
        if (_SceneScan(&s, "%d=", &a) != 1 || a < 0 || a >= MFX_STAGES) return;
        // The path is what stands between the two quotes. It cannot contain ';' or '}', since the
        // text has already been cut at those.
        const char* open = std::strchr(s, '"');
        const char* close = open ? std::strchr(open + 1, '"') : nullptr;
        if (!close) return;
        std::string relative(open + 1, close), resolved;
        PathResolveRelative(mfxPath, relative.c_str(), resolved);
        Texture* tex = resolved.empty() ? nullptr : _sceneTextures.create(resolved.c_str());
        if (!tex) return;
        MaterialFXSetStageTexture(fx, (int)a, tex);
        _sceneTextures.release(tex); // the record keeps the only reference it took
    }
    else if (SysStrICmp(keyword.c_str(), "textureanim") == 0)
    {
        char kind = 0;
        float v[8];
        // Stage, letter and eight floats make ten; fewer reject the statement, so v is never
        // stored half filled.
        if (_SceneScan(&s, "%d_%c=(%f,%f,%f,%f,%f,%f,%f,%f)", &a, &kind, &v[0], &v[1], &v[2], &v[3],
                       &v[4], &v[5], &v[6], &v[7]) != 10 ||
            a < 0 || a >= MFX_STAGES)
            return;
        int stage = (int)a;
        if (kind == 'r')
            MaterialFXSetTexRotate(fx, stage, v);
        else if (kind == 's')
            MaterialFXSetTexScale(fx, stage, v);
        else if (kind == 't')
            MaterialFXSetTexTranslate(fx, stage, v);
        MaterialFXEnableTexAnim(fx, stage, true);
    }
}

void _MFXParseBody(const std::string& body, MaterialFX* fx, const char* mfxPath)
{
    // Statements end at ';'; the text after the last one is a statement too.
    size_t start = 0;
    while (start < body.size())
    {
        size_t end = body.find(';', start);
        if (end == std::string::npos) end = body.size();
        _MFXParseStatement(body.substr(start, end - start).c_str(), fx, mfxPath);
        // Steps over the ';'. In "render_7=1;render_8=0" start goes 0, 11, 22, and 22 is past the
        // size of 21, which ends the loop.
        start = end + 1;
    }
}

// Walks the "[group]{statements}" sections. Every way out returns 1 and keeps the records read so
// far, so a 0 from MFXLoad means that the file could not be read.
int _MFXParse(const char* text, const char* mfxPath, const _MFXGroups& groups)
{
    const char* s = text;
    for (;;)
    {
        const char* open = std::strchr(s, '[');
        if (!open) return 1;
        const char* close = std::strchr(open + 1, ']');
        if (!close || close == open + 1) return 1; // the end, or an empty name
        // Names longer than 255 characters name no group.
        std::string name(open + 1, close);
        s = close + 1;
        int g = name.size() <= 255 ? groups.find(groups.user, name.c_str()) : -1;
        if (g < 0) continue; // its body is passed over on the way to the next '['
        MaterialFX** slot = groups.record(groups.user, g);
        // Made before the old record goes, so a failed allocation leaves the group with the one it
        // had.
        MaterialFX* fresh = MaterialFXCreate();
        if (!fresh) return 1;
        MaterialFXDestroy(slot); // an earlier section for the same group is forgotten
        *slot = fresh;
        const char* lb = std::strchr(s, '{');
        const char* rb = lb ? std::strchr(lb + 1, '}') : nullptr;
        if (!rb) return 1;
        s = rb + 1;
        if (rb == lb + 1) continue; // an empty body leaves the record empty
        _MFXParseBody(std::string(lb + 1, rb), fresh, mfxPath);
    }
}

void MaterialFXApply(MaterialFX* fx)
{
    D9Device* dev = GFXDevice();
    if (!fx || !dev) return;
    // Each state is saved as the device has it now and set only when it differs.
    for (MFXState& e : fx->render)
    {
        // When the read fails, saved takes the wanted value, the two compare equal and the state
        // is not written.
        if (dev->GetRenderState(e.state, &e.saved) != D9_OK) e.saved = e.value;
        if (e.saved != e.value) dev->SetRenderState(e.state, e.value);
    }
    for (uint32_t s = 0; s < MFX_STAGES; s++)
    {
        for (MFXState& e : fx->stage[s])
        {
            if (dev->GetTextureStageState(s, e.state, &e.saved) != D9_OK) e.saved = e.value;
            if (e.saved != e.value) dev->SetTextureStageState(s, e.state, e.value);
        }
        dev->SetTransform(D9TS_TEXTURE0 + s, &fx->stages[s].transform);
        if (fx->textures[s]) _sceneTextures.bind(fx->textures[s], s);
    }
}

// Must follow an apply of the same record with no entry added in between, as a new entry's saved
// value is still 0. Two applies in a row would save the effect's own values and lose the device's
// earlier ones.
void MaterialFXRestore(MaterialFX* fx)
{
    D9Device* dev = GFXDevice();
    if (!fx || !dev) return;
    for (const MFXState& e : fx->render) dev->SetRenderState(e.state, e.saved);
    Mat4 identity;
    MatIdentity(&identity);
    for (uint32_t s = 0; s < MFX_STAGES; s++)
    {
        for (const MFXState& e : fx->stage[s]) dev->SetTextureStageState(s, e.state, e.saved);
        dev->SetTransform(D9TS_TEXTURE0 + s, &identity);
        // Stage 0 is unbound as well, so whatever is drawn next has to bind its own texture.
        dev->SetTexture(s, nullptr);
    }
}
