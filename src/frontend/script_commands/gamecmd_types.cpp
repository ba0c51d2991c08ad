// The game's four script types: vector3 (three floats, true unless zero),
// entityid (an entity's handle), and image and dialog, which hold the handle of
// the overlay they made and delete it when assigned again or destroyed.
#include <string>

#include "frontend/screens/screendialog.h"
#include "frontend/screens/screenimage.h"
#include "frontend/script_commands/gamecmd_local.h"
#include "game/entity/entity.h"
#include "game/world/mapentity.h"
#include "game/world/world.h"
#include "gfx/2d/texture.h"
#include "platform/core/errorlog.h"
#include "platform/core/paths.h"

static void _GameEvalInt(void* p, int value)
{
    ScriptValue* out = static_cast<ScriptValue*>(p);
    if (!out) return;
    out->kind = SVK_INT;
    out->i = value;
}

int _GameTypeVector3(void*, ScriptVariable* variable, int op, void* p)
{
    vec3* v = static_cast<vec3*>(ScriptVarGetData(variable));
    switch (op)
    {
        case SCRIPT_TYPEOP_CREATE: ScriptVarSetData(variable, new vec3{0, 0, 0}); break;
        case SCRIPT_TYPEOP_ASSIGN:
        {
            ScriptArgs* args = static_cast<ScriptArgs*>(p);
            if (v) *v = {_GameArgFloat(args, 0), _GameArgFloat(args, 1), _GameArgFloat(args, 2)};
            break;
        }
        case SCRIPT_TYPEOP_EVAL:
            if (ScriptValue* out = static_cast<ScriptValue*>(p))
            {
                out->kind = SVK_FLOAT;
                out->f = v ? v->x * v->x + v->y * v->y + v->z * v->z : 0.0f;
            }
            break;
        case SCRIPT_TYPEOP_DESTROY:
            delete v;
            ScriptVarSetData(variable, nullptr);
            break;
    }
    return 1;
}

// The handle types share their storage: one ObjectID, null at creation.
static ObjectID* _GameHandleStorage(ScriptVariable* variable, int op, void* p)
{
    ObjectID* id = static_cast<ObjectID*>(ScriptVarGetData(variable));
    if (op == SCRIPT_TYPEOP_CREATE)
    {
        id = new ObjectID(NULL_OBJECTID);
        ScriptVarSetData(variable, id);
    }
    else if (op == SCRIPT_TYPEOP_EVAL)
        _GameEvalInt(p, id && !ObjectIDEqual(*id, NULL_OBJECTID) ? 1 : 0);
    return id;
}

static void _GameHandleFree(ScriptVariable* variable, ObjectID* id)
{
    delete id;
    ScriptVarSetData(variable, nullptr);
}

int _GameTypeEntityID(void*, ScriptVariable* variable, int op, void* p)
{
    ObjectID* id = _GameHandleStorage(variable, op, p);
    if (op == SCRIPT_TYPEOP_ASSIGN && id)
    {
        // An unknown name keeps the handle held before.
        ObjectID found = EntityFind(_GameArgText(static_cast<ScriptArgs*>(p), 0));
        if (IDPoolGetObject(&found)) *id = found;
    }
    else if (op == SCRIPT_TYPEOP_DESTROY)
        _GameHandleFree(variable, id);
    return 1;
}

// Deletes the overlay the handle names, if it still lives, and forgets it.
static void _GameOverlayDelete(ObjectID* id)
{
    if (!id) return;
    delete IDPoolGet<Overlay>(*id);
    *id = NULL_OBJECTID;
}

// "Main\" + the picture's name, loaded without a colour key; null for an empty name, and for a
// name that would leave the data folder (logged).
static Texture* _GameOverlayTexture(const char* context, const char* name, bool* made)
{
    *made = false;
    if (!*name) return nullptr;
    std::string path;
    if (!WorldDataPath(name, path))
    {
        ErrorLogAdd(context,
                    (std::string("Refused picture outside the data folder: ") + name).c_str());
        return nullptr;
    }
    *made = true;
    // A scene's pictures are the level's: weighed by the level's image budget.
    int weighed = TextureWeighBy(TEXTURE_BUDGET_LEVEL);
    Texture* picture = TextureCreate(0, path.c_str(), false, 0);
    TextureWeighBy(weighed);
    return picture;
}

int _GameTypeImage(void*, ScriptVariable* variable, int op, void* p)
{
    ObjectID* id = _GameHandleStorage(variable, op, p);
    if (op == SCRIPT_TYPEOP_ASSIGN && id && CurrentWorld)
    {
        _GameOverlayDelete(id);
        ScriptArgs* args = static_cast<ScriptArgs*>(p);
        bool made;
        Texture* tex = _GameOverlayTexture("Script image", _GameArgText(args, 0), &made);
        if (made)
        {
            auto byte = [&](int i)
            {
                int32_t v = _GameArgInt(args, i);
                return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
            };
            ScreenImage* image = new ScreenImage(
                tex, _GameArgFloat(args, 1), _GameArgFloat(args, 2), _GameArgFloat(args, 3),
                _GameArgFloat(args, 4), byte(5), byte(6), byte(7), byte(8));
            CurrentWorld->AddImage(image);
            *id = image->id;
            if (tex) TextureRelease(&tex);
        }
    }
    else if (op == SCRIPT_TYPEOP_DESTROY)
    {
        _GameOverlayDelete(id);
        _GameHandleFree(variable, id);
    }
    return 1;
}

int _GameTypeDialog(void*, ScriptVariable* variable, int op, void* p)
{
    ObjectID* id = _GameHandleStorage(variable, op, p);
    if (op == SCRIPT_TYPEOP_ASSIGN && id)
    {
        // The old dialog goes even without a World.
        _GameOverlayDelete(id);
        if (CurrentWorld)
        {
            ScriptArgs* args = static_cast<ScriptArgs*>(p);
            bool made;
            Texture* tex = _GameOverlayTexture("Script dialog", _GameArgText(args, 0), &made);
            if (made)
            {
                ScreenDialog* dialog =
                    new ScreenDialog(tex, _GameArgFloat(args, 1), _GameArgFloat(args, 2),
                                     _GameArgFloat(args, 3), _GameArgFloat(args, 4));
                CurrentWorld->AddDialog(dialog);
                *id = dialog->id;
                if (tex) TextureRelease(&tex);
            }
        }
    }
    else if (op == SCRIPT_TYPEOP_DESTROY)
    {
        _GameOverlayDelete(id);
        _GameHandleFree(variable, id);
    }
    return 1;
}
