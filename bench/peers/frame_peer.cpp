// The measuring stick for an empty frame: a plain GL clear of colour and
// depth and a swap, at 800 x 600 in an SDL window with swap interval 0, as a
// renderer drawing straight to the window would do. Prints one line
// "peer empty frame fps <x> cpu_ms <y>" for bench/run.sh; the processor time
// counts every thread of the process, the GL rasteriser's too.
#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

#include <chrono>
#include <cstdio>
#include <ctime>

int main()
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
    {
        fprintf(stderr, "peer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* w =
        SDL_CreateWindow("empty frame", 0, 0, 800, 600, SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS);
    SDL_GLContext ctx = w ? SDL_GL_CreateContext(w) : nullptr;
    if (!ctx)
    {
        fprintf(stderr, "peer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    glClearColor(0, 0, 0, 1);
    auto frame = [&]
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(w);
    };
    for (int i = 0; i < 30; i++) frame(); // first-use costs
    auto t0 = std::chrono::steady_clock::now();
    std::clock_t c0 = std::clock();
    int frames = 0;
    double elapsed = 0;
    while (elapsed < 2.0)
    {
        frame();
        frames++;
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    printf("peer empty frame fps %.2f cpu_ms %.4f\n", frames / elapsed,
           (double)(std::clock() - c0) * 1000.0 / CLOCKS_PER_SEC / frames);
    SDL_GL_DeleteContext(ctx);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}
