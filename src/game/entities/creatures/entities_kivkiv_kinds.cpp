// The Kiv-Kivs' kind table: one row per KivKivType, in its order, with the
// kind's name in map and script text (also its definition file's, and the
// creature's own name) and its class. A new kind is its own files and a row.
#include <iterator>

#include "game/entities/creatures/creaturekind.h"
#include "game/entities/creatures/kinds_leap.h"
#include "game/entities/creatures/kinds_push.h"
#include "game/entities/creatures/kinds_reach.h"
#include "game/entities/creatures/kivkiv.h"

namespace
{

struct KivKivKind
{
    const char* name;
    KivKiv* (*make)(); // the kind's class, not loaded
};

template <class T> KivKiv* _Make()
{
    return new T();
}

// Each row's class, in kinds_push.h, kinds_leap.h or kinds_reach.h.
const KivKivKind kKinds[] = {
    {"CaptainKivKiv", _Make<CaptainKivKiv>}, // push
    {"KivKivTug", _Make<KivKivTug>},         // push
    {"TinkerKiv", _Make<TinkerKiv>},         // push
    {"KivKivTrample", _Make<KivKivTrample>}, // push
    {"HopKivHop", _Make<HopKivHop>},         // leap
    {"FrostKiv", _Make<FrostKiv>},           // leap
    {"ParaKivKiv", _Make<ParaKivKiv>},       // leap
    {"LoopKivLoop", _Make<LoopKivLoop>},     // leap
    {"KeyKeyKiv", _Make<KeyKeyKiv>},         // reach
    {"ChiKiv", _Make<ChiKiv>},               // reach
    {"KivVatar", _Make<KivVatar>},           // reach
    {"BabyKivKiv", _Make<BabyKivKiv>},       // reach
};
static_assert(std::size(kKinds) == KIVKIV_TYPE_COUNT, "one row per KivKivType, in its order");

const KivKivKind* _Kind(int kind)
{
    return KindTableRow(kKinds, kind);
}

} // namespace

const char* KivKivTypeName(int kind)
{
    const KivKivKind* k = _Kind(kind);
    return k ? k->name : nullptr;
}

int KivKivTypeByName(const char* name)
{
    return KindTableFind(kKinds, name);
}

KivKiv* KivKivTypeMake(int kind)
{
    const KivKivKind* k = _Kind(kind);
    return k ? k->make() : nullptr;
}
