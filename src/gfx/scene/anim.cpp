// ".anm" files: the animation states of an instance.
#include "gfx/scene/scene_local.h"
#include "platform/core/errorlog.h"
#include "platform/core/helpers.h"

#include <string>

static int _AnimRefuse(const char* path, const char* why, std::vector<AnimState>& out)
{
    out.clear();
    ErrorLogAdd("AnimLoad", (std::string(why) + ": " + path).c_str());
    return 0;
}

int _AnimRead(const char* path, uint32_t frameLimit, std::vector<AnimState>& out)
{
    out.clear();
    std::string text;
    // CR LF line ends need no care: the scanner takes CR as white space.
    if (!path || !FileReadAll(path, text)) return 0;
    const char* s = text.c_str();
    int64_t delay = 0, count = 0;
    _SceneScan(&s, "delay=%d\n", &delay); // optional; its value is not used
    _SceneScan(&s, "numStates=%d\n", &count);
    // A file without states gives an instance that can never be animated: refuse it.
    if (count <= 0 || count > ANIM_MAXSTATES)
        return _AnimRefuse(path, "Animation states missing or out of range", out);
    out.assign((size_t)count, AnimState{});
    for (AnimState& st : out)
    {
        int64_t first = 0, last = 0;
        float duration = 0.0f;
        // A line that does not match leaves what it did not reach at zero.
        _SceneScan(&s, "s=%d e=%d d=%f\n", &first, &last, &duration);
        // The scanner saturates huge numbers: bound them before the frame count is
        // worked out, also for a still model whose frames are never shown.
        uint32_t limit = frameLimit > 0 ? frameLimit : ANIM_MAXFRAMES;
        if (first < 0 || last < 0 || first >= limit || last >= limit)
            return _AnimRefuse(path, "Animation frames out of range", out);
        st.first = (int32_t)first;
        st.last = (int32_t)last;
        st.duration = duration;
        st.delay = last > first ? (double)duration / (double)(last - first + 1) : 0.0;
    }
    return 1;
}
