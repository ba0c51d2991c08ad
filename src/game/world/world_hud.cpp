// The head-up display: its [HUD] settings, the fade, the selection marker, the
// portrait row with its marks, and the goal box with the level's goal counters.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "game/entities/creatures/kivkiv.h"
#include "game/entity/entity.h"
#include "game/world/hud.h"
#include "game/world/mapentity.h"
#include "gfx/2d/font.h"
#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/model.h"
#include "platform/core/ini.h"
#include "platform/core/paths.h"
#include "sys/files/files.h"

#define HUD_HURT_STATE 6 // the creature animation state of being hurt

// The font's height when "game.cfg" gives no usable one, as a fraction of the screen's width.
static const float kHUDFontSize = 0.028125f;

// The goal count shown: the count and the goals met, saturating instead of wrapping round.
static int _HUDGoalShown(int count, int bonus)
{
    const long long v = (long long)count + bonus;
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v;
}

HUD::HUD()
{
    TimerInit(&fadeTimer, HUD_FADE_MS);
    TimerInit(&markerTimer, 0);
}

HUD::~HUD()
{
    for (Texture** t : {&blankImage, &selectImage, &ouchImage, &healthImage, &goalImage})
        if (*t) TextureRelease(t);
    if (ModelInstance* m = InstanceFromHandle(&marker)) InstanceRelease(&m);
    marker = GFX_NULL_HANDLE;
    if (font) FontDestroy(&font);
    font = nullptr;
}

// A picture of the data folder named by the key; null when the key is missing or it fails.
static Texture* _HUDImage(IniFile* cfg, const char* key)
{
    std::string value, path;
    if (!IniGetString(cfg, "HUD", key, value) || !WorldDataPath(value.c_str(), path))
        return nullptr;
    return TextureCreate(0, path.c_str(), false, 0);
}

// The selection marker: an instance of the model at path ("Main\..."), hidden; the model's own
// reference goes once the instance holds one. The null handle when it does not load.
static GFXHandle _HUDMarker(const std::string& path)
{
    if (path.empty()) return GFX_NULL_HANDLE;
    Model* model = ModelLoad(0, path.c_str());
    if (!model) return GFX_NULL_HANDLE;
    std::string anim(path.c_str(), PathGetExtension(path.c_str()));
    anim += ".anm";
    // A marker without its states file still spins and fades.
    bool states = SysFileExists(anim.c_str()) == 1;
    ModelInstance* inst =
        InstanceCreate(0, model, 0, 0, 0, states ? 1 : 0, states ? anim.c_str() : nullptr);
    ModelRelease(&model);
    if (!inst) return GFX_NULL_HANDLE;
    InstanceShow(inst, false);
    GFXHandle h;
    InstanceGetHandle(&h, inst);
    return h;
}

int HUD::Load(IniFile* cfg)
{
    struct
    {
        Texture** image;
        const char* key;
    } images[] = {{&blankImage, "blank"},
                  {&selectImage, "select"},
                  {&ouchImage, "ouch"},
                  {&healthImage, "health"}};
    for (auto& i : images)
    {
        if (*i.image) TextureRelease(i.image);
        *i.image = _HUDImage(cfg, i.key);
    }
    fontSize = IniGetFloat(cfg, "HUD", "fntSize");
    // A size past the screen's width or not a number keeps the default; a missing one (-1) or
    // none (0) still makes no font.
    if (!std::isfinite(fontSize) || fontSize > 1.0f) fontSize = kHUDFontSize;
    // Any size below none makes no font, as a missing one does, and no number past an int's.
    if (fontSize < 0) fontSize = -1.0f;
    if (font) FontDestroy(&font);
    font = nullptr;
    std::string face;
    int height = (int)((float)GFXGetScreenSize().width * fontSize);
    // A size that is missing (-1) or gives no pixels makes no font.
    if (IniGetString(cfg, "HUD", "fntType", face) && height > 0)
        font = FontCreate(face.c_str(), height, 0);
    static const char* const box[4] = {"goalSX", "goalSY", "goalEX", "goalEY"};
    for (int i = 0; i < 4; ++i) goalBox[i] = IniGetFloat(cfg, "HUD", box[i]);
    goalText[0] = IniGetFloat(cfg, "HUD", "goalFNTX");
    goalText[1] = IniGetFloat(cfg, "HUD", "goalFNTY");
    portraitStart[0] = IniGetFloat(cfg, "HUD", "startX");
    portraitStart[1] = IniGetFloat(cfg, "HUD", "startY");
    portraitEnd[0] = IniGetFloat(cfg, "HUD", "endX");
    portraitEnd[1] = IniGetFloat(cfg, "HUD", "endY");
    space = IniGetFloat(cfg, "HUD", "space");
    if (ModelInstance* m = InstanceFromHandle(&marker)) InstanceRelease(&m);
    std::string value;
    markerModel.clear();
    if (IniGetString(cfg, "HUD", "selectMDL", value) && !WorldDataPath(value.c_str(), markerModel))
        markerModel.clear();
    marker = _HUDMarker(markerModel);
    TimerInit(&markerTimer, IniGetFloat(cfg, "HUD", "selectDelay"));
    markerSpin = IniGetFloat(cfg, "HUD", "selectRotSpd");
    return 1;
}

int HUD::Update()
{
    if (alpha != targetAlpha)
    {
        double t = TimerElapsed(&fadeTimer) / HUD_FADE_MS;
        if (t >= 1)
        {
            TimerReset(&fadeTimer);
            t = 1;
        }
        alpha += (targetAlpha - alpha) * (float)t;
    }
    ModelInstance* m = InstanceFromHandle(&marker);
    if (m && !InstanceIsHidden(m))
    {
        // A fade of no length (a missing or non-positive selectDelay) hides the marker at once.
        double period = markerTimer.period;
        double s = period > 0 ? std::min(1.0, TimerElapsed(&markerTimer) / period) : 1.0;
        InstanceSetAlpha(m, (float)(1.0 - s));
        InstanceRotateY(m, (float)(markerSpin * FrameDelta * 0.001));
        if (s >= 1.0)
        {
            InstanceDetach(m);
            InstanceShow(m, false);
        }
    }
    return 1;
}

void HUD::Show(bool show)
{
    targetAlpha = show ? 255.0f : 0.0f;
    TimerReset(&fadeTimer);
}

void HUD::SetMarker(const ObjectID& creature)
{
    Entity* e = IDPoolGet<Entity>(creature);
    ModelInstance* body = e ? e->GetModel() : nullptr;
    if (!body) return;
    ModelInstance* m = InstanceFromHandle(&marker);
    // A marker still on a creature whose model went (a death or an exit while it faded) went
    // with that model: it is made again.
    if (!m && !markerModel.empty())
    {
        marker = _HUDMarker(markerModel);
        m = InstanceFromHandle(&marker);
    }
    if (!m) return;
    InstanceShow(m, true);
    InstanceSetAlpha(m, 1.0f);
    TimerReset(&markerTimer);
    ModelBounds bodyBounds, markerBounds;
    ModelGetBounds(&bodyBounds, body->model);
    ModelGetBounds(&markerBounds, m->model);
    const float at[3] = {0, bodyBounds.max[1] + 2 * markerBounds.max[1], 0};
    InstanceSetPosition(m, at, false);
    InstanceAttach(body, m, InstanceFindJoint(body, "body"), false);
    // The see-through marker is drawn after the creature it stands over.
    InstanceMoveToBack(body);
}

void HUD::HideMarker()
{
    ModelInstance* m = InstanceFromHandle(&marker);
    if (!m) return;
    InstanceDetach(m);
    InstanceShow(m, false);
}

void HUD::ResetFont()
{
    int height = (int)((float)GFXGetScreenSize().width * fontSize);
    if (font && height > 0) FontSetHeight(font, height);
}

void HUD::SetGoalImage(Texture* image)
{
    if (goalImage && goalImage != image) TextureRelease(&goalImage);
    goalImage = image;
}

void HUD::SetGoalCount(int count)
{
    goalCount = count;
}

int HUD::GetGoalCount() const
{
    return goalCount;
}

void HUD::SetGoalBonus(int bonus)
{
    goalBonus = bonus;
}

void HUD::SetGoalMax(int max)
{
    goalMax = max;
}

bool HUD::IsGoalReached() const
{
    return goalMax > 0 && _HUDGoalShown(goalCount, goalBonus) >= goalMax;
}

// What a slot shows of the creature it holds; false when the slot holds no player creature.
struct _HUDSlot
{
    Texture* portrait;
    int hitPoints;
    ModelInstance* model;
    bool onGoal;
};

static bool _HUDResolveSlot(const ObjectID& id, _HUDSlot* out)
{
    KivKiv* k = IDPoolGet<KivKiv>(id);
    if (!k) return false;
    out->portrait = k->GetPortrait();
    out->hitPoints = k->hp;
    out->model = k->GetModel();
    out->onGoal = (k->flags & EF_GOAL) != 0;
    return true;
}

static void _HUDBlt(Texture* image, float x, float y, float w, float h, D9Color color)
{
    if (image) TextureBltStretch(image, x, y, w, h, nullptr, &color, 0);
}

int HUD::Display(const ObjectID* slots, int count, int current)
{
    if (!drawn) return 1;
    GFXSize screen = GFXGetScreenSize();
    float W = (float)screen.width, H = (float)screen.height;
    int a = (int)alpha;
    D9Color full = D9COLOR_ARGB(a, 255, 255, 255);
    D9Color dim = D9COLOR_ARGB((int)(alpha * 0.33333334f), 255, 255, 255);
    float x0 = W * portraitStart[0], y0 = H * portraitStart[1];
    float w = W * portraitEnd[0] - x0, h = H * portraitEnd[1] - y0;
    float dx = W * (portraitEnd[0] - portraitStart[0] + space);
    for (int i = 0; slots && i < count; ++i)
    {
        float x = x0 + (float)i * dx;
        _HUDSlot slot;
        if (!_HUDResolveSlot(slots[i], &slot))
        {
            _HUDBlt(blankImage, x, y0, w, h, dim);
            continue;
        }
        if (i == current)
        {
            _HUDBlt(slot.portrait, x, y0, w, h, full);
            _HUDBlt(selectImage, x, y0, w, h, full);
        }
        else
            _HUDBlt(slot.portrait, x, y0, w, h, dim);
        // However many hit points a script gave it, a row of hearts the HUD can hold.
        for (int k = 0; k < std::min(slot.hitPoints, HUD_HEARTS_MAX); ++k)
            _HUDBlt(healthImage, x + (float)k * w / 4, y0 + h, w / 4, h / 4, full);
        if (slot.model && InstanceGetState(slot.model) == HUD_HURT_STATE)
            _HUDBlt(ouchImage, x, y0, w, h, full);
        if (goalImage && slot.onGoal) _HUDBlt(goalImage, x, y0 + h / 2, w / 2, h / 2, full);
    }
    if (goalImage)
    {
        float gx = W * goalBox[0], gy = H * goalBox[1];
        _HUDBlt(goalImage, gx, gy, W * goalBox[2] - gx, H * goalBox[3] - gy, full);
        if (font)
            FontPrint(font, W * goalText[0], H * goalText[1], full, "%d/%d",
                      _HUDGoalShown(goalCount, goalBonus), goalMax);
    }
    return 1;
}
