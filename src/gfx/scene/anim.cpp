// ".anm" files: the animation states of an instance.
#include "gfx/scene/scene_local.h"
#include "platform/core/helpers.h"

#include <string>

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
    if (count <= 0 || count > ANIM_MAXSTATES) return 0;
    out.assign((size_t)count, AnimState{});
    for (AnimState& st : out)
    {
        int64_t first = 0, last = 0;
        float duration = 0.0f;
        // A line that does not match leaves what it did not reach at zero.
        _SceneScan(&s, "s=%d e=%d d=%f\n", &first, &last, &duration);
        if (frameLimit > 0 && (first < 0 || last < 0 || first >= frameLimit || last >= frameLimit))
        {
            out.clear();
            return 0; // a frame the model does not have
        }
        st.first = (int32_t)first;
        st.last = (int32_t)last;
        st.duration = duration;
        st.delay = last > first ? (double)duration / (double)(last - first + 1) : 0.0;
    }
    return 1;
}
