// For ./bench: the reference the window's figures are measured beside. A bare
// SDL program with a window of the game's size and the same kind of renderer
// (accelerated, in step with the display): it presents one frame, then only
// waits for events, and presents a frame of another colour on each key press.
// Closing the window ends it. With --gamepad it also plugs in a virtual
// gamepad and opens it, as a game that reads one does, so that what SDL's
// own wait for events costs with a gamepad can be measured.

#include <SDL.h>

#include <cstring>

int main(int argc, char** argv) {
    const bool gamepad = argc > 1 && std::strcmp(argv[1], "--gamepad") == 0;
    if (SDL_Init(SDL_INIT_VIDEO | (gamepad ? SDL_INIT_GAMECONTROLLER : 0)) != 0) return 1;
    if (gamepad) {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 1);
        if (index < 0 || SDL_GameControllerOpen(index) == nullptr) return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Bare SDL", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960,
                                          720, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == nullptr) return 1;
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) return 1;
    int presses = 0;
    const auto present = [&] {
        SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(presses * 40), 0, 80, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
    };
    present();
    SDL_Event event;
    while (SDL_WaitEvent(&event) != 0) {
        if (event.type == SDL_QUIT) break;
        if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
            ++presses;
            present();
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
