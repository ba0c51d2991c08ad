/*
 * Feeds Direct3D vertex shader text to D9XAssembleShader and checks the ARB vertex program, the
 * result code and the error text that come back. Assemble makes the call and turns both returned
 * buffers into strings, so the tests compare plain text. One test pins the whole output for a
 * short shader, one looks for single translated lines, and one walks a table of texts that must
 * fail. No device is needed, as the call takes only text.
 */
#include "sys/d3dx/d3dx.h"

#include <gtest/gtest.h>
#include <string>

// A missing buffer becomes an empty string, so an empty return means no code and empty errors mean
// no message. Both buffers are copied and released here; the caller has nothing to free.
static std::string Assemble(const std::string& text, std::string* errors = nullptr,
                            D9Result* result = nullptr)
{
    D9XBuffer *code = nullptr, *err = nullptr;
    D9Result hr =
        D9XAssembleShader(text.c_str(), (uint32_t)text.size(), nullptr, nullptr, 0, &code, &err);
    if (result) *result = hr;
    std::string out = code ? (const char*)code->GetBufferPointer() : "";
    if (errors) *errors = err ? (const char*)err->GetBufferPointer() : "";
    if (code)
    {
        // The string above stops at the first 0, so equal sizes also show that no 0 sits inside
        // the text.
        EXPECT_EQ(code->GetBufferSize(), out.size() + 1) << "the text comes with its 0";
        code->Release();
    }
    if (err) err->Release();
    return out;
}

// The one shader of the 3D blits.
TEST(D9XShader, TheBlitShaderBecomesAnArbProgramWithTheDepthRemap)
{
    // m4x4 must unfold into four DP4 lines against c0 to c3. The position is collected in _pos
    // because its depth still has to change from Direct3D's 0..w to OpenGL's -w..w: z becomes 2z -
    // w, so 0 gives -w and w stays w.
    const char* blit = "vs.1.1\n"
                       "dcl_position v0\n"
                       "dcl_texcoord v8\n"
                       "m4x4 oPos, v0, c0\n"
                       "mov oT0, v8\n"
                       "mov oD0, c4\n";
    std::string errors;
    D9Result hr;
    EXPECT_EQ(Assemble(blit, &errors, &hr), "!!ARBvp1.0\n"
                                            "PARAM c[96] = { program.env[0..95] };\n"
                                            "PARAM _two = { 2.0, 2.0, 2.0, 2.0 };\n"
                                            "TEMP _pos;\n"
                                            "ATTRIB v0 = vertex.position;\n"
                                            "ATTRIB v8 = vertex.texcoord[0];\n"
                                            "DP4 _pos.x, v0, c[0];\n"
                                            "DP4 _pos.y, v0, c[1];\n"
                                            "DP4 _pos.z, v0, c[2];\n"
                                            "DP4 _pos.w, v0, c[3];\n"
                                            "MOV result.texcoord[0], v8;\n"
                                            "MOV result.color, c[4];\n"
                                            "MOV result.position.xyw, _pos;\n"
                                            "MAD result.position.z, _pos.z, _two.x, -_pos.w;\n"
                                            "END\n");
    EXPECT_EQ(hr, D9_OK);
    EXPECT_EQ(errors, "");
}

TEST(D9XShader, InstructionsModifiersAndComments)
{
    // A short swizzle repeats its last letter (.xy gives .xyyy), rsq without one reads w, and m3x3
    // on c20 uses rows c20 to c22.
    std::string arb = Assemble("  VS.1.1  ; a comment\n"
                               "dcl_normal v3\n"
                               "dcl_color1 v5\n"
                               "dp3 r1.x, v3, -c10.xyz   // a second comment\n"
                               "rcp r2.y, r1.x\n"
                               "rsq r2.z, r1\n"
                               "mad r0, v5, c2.xy, r2.w\n"
                               "m3x3 r3, v3, c20\n"
                               "mov oPos, r0\n"
                               "mov oD1, r3.zyx\n");
    // Each line is searched for on its own, so the order of the output is not checked here.
    for (const char* line :
         {"ATTRIB v3 = vertex.normal;", "ATTRIB v5 = vertex.color.secondary;", "TEMP r0;",
          "TEMP r3;", "DP3 r1.x, v3, -c[10].xyzz;", "RCP r2.y, r1.x;", "RSQ r2.z, r1.w;",
          "MAD r0, v5, c[2].xyyy, r2.w;", "DP3 r3.x, v3, c[20];", "DP3 r3.z, v3, c[22];",
          "MOV _pos, r0;", "MOV result.color.secondary, r3.zyxx;"})
        EXPECT_NE(arb.find(line), std::string::npos) << line << "\n" << arb;
}

TEST(D9XShader, BadTextIsRefusedWithItsLine)
{
    // Constants end at c95, so c96 is refused, and so is m4x4 on c94, whose rows would reach c97.
    // The last case names no line, since a missing oPos write belongs to none.
    struct Case
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"dcl_position v0\nmov oPos, v0\n", "line 1: the text must start with vs.1.1"},
        {"vs.1.1\nmov oPos, v0\n", "line 2: v0 is used without a declaration"},
        {"vs.1.1\ndcl_position v0\nfrc r0, v0\nmov oPos, v0\n", "line 3: unknown instruction"},
        {"vs.1.1\ndcl_position v0\nadd r0, v0\nmov oPos, v0\n", "line 3: add takes 3 operands"},
        {"vs.1.1\ndcl_position v0\nmov c3, v0\nmov oPos, v0\n", "line 3: bad destination"},
        {"vs.1.1\ndcl_position v0\nmov oPos, c96\n", "line 3: bad source"},
        {"vs.1.1\ndcl_position v0\nmov oPos, v0.xq\n", "line 3: bad source"},
        {"vs.1.1\ndcl_position v0\nmov r0.yx, v0\nmov oPos, v0\n", "line 3: bad destination"},
        {"vs.1.1\ndcl_position v0\nm4x4 oPos, v0, c94\n", "line 3: m4x4 needs plain constant rows"},
        {"vs.1.1\ndcl_fog v0\nmov oPos, v0\n", "line 2: bad declaration"},
        {"vs.1.1\ndcl_position v0\nmov r0, v0\n", "oPos is never written"},
    };
    for (const Case& k : cases)
    {
        std::string errors;
        D9Result hr;
        EXPECT_EQ(Assemble(k.text, &errors, &hr), "") << k.text;
        EXPECT_EQ(hr, D9ERR_INVALIDCALL) << k.text;
        EXPECT_NE(errors.find(k.error), std::string::npos) << k.text << "\ngave: " << errors;
    }
    D9XBuffer* code = nullptr;
    // The null last argument shows that a caller may decline the error text.
    EXPECT_EQ(D9XAssembleShader("vs.1.1", 6, "defines", nullptr, 0, &code, nullptr),
              D9ERR_INVALIDCALL);
}
