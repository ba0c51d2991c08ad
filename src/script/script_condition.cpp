// Conditions of If, ElseIF and While: eight binary operators, no parentheses and
// no precedence. The grouping comes from the operator-stack conversion below and
// is part of the language: a == 1 || b == 2 || c == 3 reads as
// (a == 1) || ((b == 2) || (c == 3)).
#include "script/script_local.h"
#include "sys/files/files.h"

#include <cmath>
#include <cstring>

// Turns condition text into a tree of operators and operands, and evaluates that tree on request.
// _ScriptExprCreate orders the tokens with two stacks and _ScriptExprBuild links them into nodes.
// _ScriptExprEval walks the tree, asks each variable's type handler for its value at that moment
// and leaves comparisons to _ScriptValueCompare. A node yields both a truth and a carried value:
// && and || combine truths, while the comparisons use carried values.
#define SCRIPT_EXPR_LT 1
#define SCRIPT_EXPR_GT 2
#define SCRIPT_EXPR_LE 3
#define SCRIPT_EXPR_GE 4
#define SCRIPT_EXPR_NE 5
#define SCRIPT_EXPR_EQ 6
#define SCRIPT_EXPR_OR 7
#define SCRIPT_EXPR_AND 8

static int _ScriptFindOperator(const std::string& token)
{
    // The order must match the SCRIPT_EXPR_ numbers, because the result is the index plus one:
    // ">=" at index 3 gives 4. Zero marks an operand, as op does in a leaf.
    static const char* const ops[] = {"<", ">", "<=", ">=", "!=", "==", "||", "&&"};
    for (int i = 0; i < 8; ++i)
        if (SysStrICmp(token.c_str(), ops[i]) == 0) return i + 1;
    return 0;
}

static bool _ScriptExprTopTwoOperands(const std::vector<ScriptExpr*>& out)
{
    size_t n = out.size();
    return n >= 2 && out[n - 1]->op == 0 && out[n - 2]->op == 0;
}

// Items are taken from the back of list, which is the front of the prefix order.
static ScriptExpr* _ScriptExprBuild(std::vector<ScriptExpr*>& list, int depth, bool* whole)
{
    if (list.empty())
    {
        *whole = false;
        return nullptr;
    }
    if (depth > SCRIPT_DEPTH_MAX)
    {
        *whole = false;
        return nullptr;
    }
    ScriptExpr* node = list.back();
    list.pop_back();
    if (node->op == 0) return node;
    // The right operand was listed after the left one, so it comes off first. A missing operand
    // leaves a null child and clears whole.
    node->right = _ScriptExprBuild(list, depth + 1, whole);
    node->left = _ScriptExprBuild(list, depth + 1, whole);
    return node;
}

// The caller owns the root, even when whole comes back false: "a ==" still gives an == node, with
// a on its right and nothing on its left.
ScriptExpr* _ScriptExprCreate(const char* text, const std::vector<ScriptVariable*>& locals,
                              bool* whole)
{
    std::vector<ScriptExpr*> out; // back = front of the prefix order
    std::vector<int> ops;         // back = newest operator
    const char* cursor = text;
    std::string token;
    for (;;)
    {
        bool last = _ScriptReadToken(&cursor, token, ' ');
        int op = _ScriptFindOperator(token);
        if (op)
            ops.push_back(op);
        else
        {
            ScriptExpr* leaf = new ScriptExpr();
            bool fits;
            _ScriptValueFromToken(token, locals, nullptr, &leaf->value, &fits);
            out.push_back(leaf);
            // An operator is placed as soon as two plain operands meet, whatever stands next. So a
            // && b == 2 becomes (a && b) == 2, which compares the carried value of a with 2.
            if ((last || _ScriptExprTopTwoOperands(out)) && !ops.empty())
            {
                ScriptExpr* node = new ScriptExpr();
                node->op = ops.back();
                ops.pop_back();
                out.push_back(node);
            }
        }
        if (last) break;
    }
    // Newest first, so the oldest waiting operator ends up at the back and becomes the root.
    while (!ops.empty())
    {
        ScriptExpr* node = new ScriptExpr();
        node->op = ops.back();
        ops.pop_back();
        out.push_back(node);
    }
    *whole = true;
    ScriptExpr* root = _ScriptExprBuild(out, 0, whole);
    for (ScriptExpr* left : out) _ScriptExprDestroy(left); // items left over mean nothing
    return root;
}

void _ScriptExprDestroy(ScriptExpr* node)
{
    if (!node) return;
    _ScriptExprDestroy(node->left);
    _ScriptExprDestroy(node->right);
    delete node;
}

bool _ScriptValueIsTrue(const ScriptValue& value)
{
    switch (value.kind)
    {
        case SVK_INT: return value.i != 0;
        case SVK_FLOAT: return value.f != 0.0f; // NaN counts as true
        case SVK_STRING: return !value.text.empty();
        default: return false;
    }
}

// Truncation toward zero that saturates, with NaN as the smallest int (what the
// processor's conversion gives), so no float makes the conversion undefined.
static int32_t _ScriptFloatToInt(float f)
{
    if (std::isnan(f)) return INT32_MIN;
    // INT32_MAX has no exact float, so the test is against 2 to the power 31, the first value that
    // no longer fits.
    if (f >= 2147483648.0f) return INT32_MAX;
    if (f <= -2147483648.0f) return INT32_MIN;
    return (int32_t)f;
}

template <class T> static int _ScriptOrder(T a, T b)
{
    if (a < b) return -1;
    if (a > b) return 1;
    if (a == b) return 0;
    return -1; // NaN
}

// The left side picks the type of a mixed comparison, so swapping sides can change the answer: 2
// == 2.9 holds because 2.9 is cut to 2, but 2.9 == 2 is compared as floats and fails. Against a
// number, a string counts as its length.
int _ScriptValueCompare(const ScriptValue& left, const ScriptValue& right)
{
    const int64_t llen = (int64_t)left.text.size(), rlen = (int64_t)right.text.size();
    switch (left.kind)
    {
        case SVK_INT:
            switch (right.kind)
            {
                case SVK_INT: return _ScriptOrder<int64_t>(left.i, right.i);
                case SVK_FLOAT: return _ScriptOrder<int64_t>(left.i, _ScriptFloatToInt(right.f));
                case SVK_STRING: return _ScriptOrder<int64_t>(left.i, rlen);
            }
            break;
        case SVK_FLOAT:
            switch (right.kind)
            {
                case SVK_INT: return _ScriptOrder<float>(left.f, (float)right.i);
                case SVK_FLOAT: return _ScriptOrder<float>(left.f, right.f);
                case SVK_STRING: return _ScriptOrder<float>(left.f, (float)rlen);
            }
            break;
        case SVK_STRING:
            switch (right.kind)
            {
                case SVK_INT: return _ScriptOrder<int64_t>(llen, right.i);
                case SVK_FLOAT: return _ScriptOrder<float>((float)llen, right.f);
                case SVK_STRING:
                {
                    // Only the shared length is compared first; on a tie the shorter string is the
                    // smaller, so "ab" comes before "abc".
                    size_t n =
                        left.text.size() < right.text.size() ? left.text.size() : right.text.size();
                    int c = memcmp(left.text.data(), right.text.data(), n); // unsigned bytes
                    if (c != 0) return c < 0 ? -1 : 1;
                    return _ScriptOrder<int64_t>(llen, rlen);
                }
            }
            break;
    }
    // A side without a value cannot be ordered. The -1 makes <, <= and != hold and the other
    // comparisons fail.
    return -1;
}

bool _ScriptExprEval(void* owner, const ScriptExpr* node,
                     const std::vector<ScriptVariable*>& locals, ScriptValue* out)
{
    if (!node)
    {
        *out = ScriptValue();
        return false;
    }
    if (node->op == 0)
    {
        if (node->value.kind != SVK_VARIABLE)
        {
            *out = node->value;
            return _ScriptValueIsTrue(*out);
        }
        ScriptVariable* var = node->value.isGlobal ? _ScriptGlobalAt(node->value.i)
                                                   : _ScriptLocalAt(locals, node->value.i);
        *out = ScriptValue();
        if (!var) return false;
        // The value is empty beforehand, so a handler that fills in nothing leaves an operand that
        // is false.
        var->handler(owner, var, SCRIPT_TYPEOP_EVAL, out);
        return _ScriptValueIsTrue(*out);
    }
    // Both sides always run; the node's value is its left side's value, so that
    // 1 < 2 < 0 compares 1 with 0.
    ScriptValue lv, rv;
    // The truths are kept apart from lv and rv: in 0 < 5 && 1 the left side carries 0 but is true,
    // so the whole is true.
    bool lt = _ScriptExprEval(owner, node->left, locals, &lv);
    bool rt = _ScriptExprEval(owner, node->right, locals, &rv);
    bool result = false;
    switch (node->op)
    {
        case SCRIPT_EXPR_LT: result = _ScriptValueCompare(lv, rv) == -1; break;
        case SCRIPT_EXPR_GT: result = _ScriptValueCompare(lv, rv) == 1; break;
        case SCRIPT_EXPR_LE: result = _ScriptValueCompare(lv, rv) != 1; break;
        case SCRIPT_EXPR_GE: result = _ScriptValueCompare(lv, rv) >= 0; break;
        case SCRIPT_EXPR_NE: result = _ScriptValueCompare(lv, rv) != 0; break;
        case SCRIPT_EXPR_EQ: result = _ScriptValueCompare(lv, rv) == 0; break;
        case SCRIPT_EXPR_OR: result = lt || rt; break;
        case SCRIPT_EXPR_AND: result = lt && rt; break;
    }
    *out = std::move(lv);
    return result;
}
