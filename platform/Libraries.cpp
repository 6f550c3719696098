// SDL, SDL_mixer, SDL_ttf, SDL_image and libcurl, each loaded the first time
// one of its functions is called. With their own libraries they are some
// hundred shared objects to map and link, most of a headless start-up, and a
// headless run opens no window, plays no sound, draws no text, reads no
// picture's pixels unless it takes a shot, and sends no request unless the
// network is there.
// The program is linked against these definitions instead of the libraries;
// each forwards to the library's own function, looked up once.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// One shared library, known by its soname and opened by the first call of symbol(). It is not
// closed again: the forwarders below keep the addresses they got in static variables, and a
// dlclose would leave those pointing at unmapped code. The once_flag also makes the class
// impossible to copy, so the accessors hand out references.
class Library {
public:
    // Stores the name and opens nothing, so a library that is not called need not even be
    // installed. The text is not copied and must live as long as the object.
    explicit Library(const char* soname) : soname_(soname) {}
    // The function `name` of the library; the library opened on first use.
    // A library or function missing is an installation at fault: said on
    // the console, and the program ends, as it would at start-up were it
    // linked to the library.
    void* symbol(const char* name) {
        // Several threads may make their first calls into a library at once: one of them opens it,
        // the others wait, and all then see the finished handle_ without a lock of their own. A
        // failed dlopen also counts as the one call, so it is not tried again. RTLD_LAZY leaves
        // binding the library's own function references until they are used; RTLD_LOCAL keeps its
        // names from serving libraries loaded later.
        std::call_once(opened_, [this] { handle_ = dlopen(soname_, RTLD_LAZY | RTLD_LOCAL); });
        if (!handle_) {
            // There is no null to return here: the forwarders call through the address without a
            // test, so going on would crash at the call with no word of which library was absent.
            // dlerror gives the loader's own reason.
            std::fprintf(stderr, "apexloop: cannot load %s: %s\n", soname_, dlerror());
            std::exit(127);
        }
        // Searches this library and what it depends on, not the whole program. That matters
        // because the program defines functions of the same names: a global lookup could find the
        // forwarder itself, which would then call itself without end. This runs outside the
        // call_once, as each forwarder asks for a different name.
        void* f = dlsym(handle_, name);
        if (!f) {
            std::fprintf(stderr, "apexloop: %s has no %s\n", soname_, name);
            std::exit(127);
        }
        // Untyped, as dlsym gives it. The caller casts it to the type of the function's
        // declaration in the library's header; nothing checks at run time that the installed
        // library agrees with that header.
        return f;
    }

private:
    const char* soname_;
    // Guards handle_, which is written only inside the call_once and read only after it.
    std::once_flag opened_;
    // Null before the first use and after a failed dlopen; symbol() does not return in the second
    // case.
    void* handle_ = nullptr;
};

// A library is mapped once a process, as the dynamic linker would map it:
// its handle belongs to the process, not to an engine or a game, and holds no
// state of theirs.
Library& sdl() {
    // A static inside the function is made on the first call, once even with several threads, so a
    // forwarder works even when called while other files' static objects are still being set up.
    // Library has no destructor that closes anything, so calls made late, as the program winds
    // down, still find the library mapped.
    static Library l(APEX_SONAME_SDL2);
    return l;
}
Library& mixer() {
    // SDL_mixer, SDL_ttf and SDL_image are themselves built on SDL2. The loader maps an object
    // once a process, so the SDL2 they bring in and the one sdl() opens are the same, with one
    // shared state, as long as the sonames agree. Were they different copies, sound opened here
    // would not see what SDL_Init set up there.
    static Library l(APEX_SONAME_SDL2_MIXER);
    return l;
}
Library& ttf() {
    // The surfaces TTF_RenderUTF8_Blended makes are freed with SDL_FreeSurface, which goes through
    // sdl(): memory made by one library is released by another, so both must use the same SDL2.
    static Library l(APEX_SONAME_SDL2_TTF);
    return l;
}
Library& image() {
    static Library l(APEX_SONAME_SDL2_IMAGE);
    return l;
}
Library& curl() {
    // Serves both the functions made by APEX_ON_USE, which takes the accessor's name as its first
    // argument, and the two written by hand at the end, which call it directly.
    static Library l(APEX_SONAME_CURL);
    return l;
}

}  // namespace

// `name` with the header's own parameters, forwarding them.
#define APEX_ON_USE(lib, ret, name, params, args)                                        \
    ret name params {                                                                    \
        static const auto real = reinterpret_cast<decltype(&name)>(lib().symbol(#name)); \
        return real args;                                                                \
    }

extern "C" {

// SDL_BlitScaled is SDL_UpperBlitScaled, SDL_MUSTLOCK a macro.
APEX_ON_USE(sdl, SDL_Surface*, SDL_ConvertSurfaceFormat, (SDL_Surface * src, Uint32 pixel_format, Uint32 flags),
            (src, pixel_format, flags))
APEX_ON_USE(sdl, SDL_Surface*, SDL_CreateRGBSurfaceWithFormat,
            (Uint32 flags, int width, int height, int depth, Uint32 format), (flags, width, height, depth, format))
APEX_ON_USE(sdl, SDL_Surface*, SDL_CreateRGBSurfaceWithFormatFrom,
            (void* pixels, int width, int height, int depth, int pitch, Uint32 format),
            (pixels, width, height, depth, pitch, format))
APEX_ON_USE(sdl, SDL_Renderer*, SDL_CreateRenderer, (SDL_Window * window, int index, Uint32 flags),
            (window, index, flags))
APEX_ON_USE(sdl, SDL_Renderer*, SDL_CreateSoftwareRenderer, (SDL_Surface * surface), (surface))
APEX_ON_USE(sdl, SDL_Texture*, SDL_CreateTexture, (SDL_Renderer * renderer, Uint32 format, int access, int w, int h),
            (renderer, format, access, w, h))
APEX_ON_USE(sdl, SDL_Texture*, SDL_CreateTextureFromSurface, (SDL_Renderer * renderer, SDL_Surface* surface),
            (renderer, surface))
APEX_ON_USE(sdl, SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),
            (title, x, y, w, h, flags))
APEX_ON_USE(sdl, void, SDL_Delay, (Uint32 ms), (ms))
APEX_ON_USE(sdl, void, SDL_DestroyRenderer, (SDL_Renderer * renderer), (renderer))
APEX_ON_USE(sdl, void, SDL_DestroyTexture, (SDL_Texture * texture), (texture))
APEX_ON_USE(sdl, void, SDL_DestroyWindow, (SDL_Window * window), (window))
APEX_ON_USE(sdl, void, SDL_FreeSurface, (SDL_Surface * surface), (surface))
APEX_ON_USE(sdl, void, SDL_GameControllerClose, (SDL_GameController * gamecontroller), (gamecontroller))
APEX_ON_USE(sdl, SDL_Joystick*, SDL_GameControllerGetJoystick, (SDL_GameController * gamecontroller), (gamecontroller))
APEX_ON_USE(sdl, SDL_GameController*, SDL_GameControllerOpen, (int joystick_index), (joystick_index))
APEX_ON_USE(sdl, char*, SDL_GetBasePath, (void), ())
APEX_ON_USE(sdl, int, SDL_GetCurrentDisplayMode, (int displayIndex, SDL_DisplayMode* mode), (displayIndex, mode))
APEX_ON_USE(sdl, const char*, SDL_GetCurrentVideoDriver, (void), ())
APEX_ON_USE(sdl, const char*, SDL_GetError, (void), ())
APEX_ON_USE(sdl, const char*, SDL_GetKeyName, (SDL_Keycode key), (key))
APEX_ON_USE(sdl, Uint64, SDL_GetPerformanceCounter, (void), ())
APEX_ON_USE(sdl, Uint64, SDL_GetPerformanceFrequency, (void), ())
APEX_ON_USE(sdl, char*, SDL_GetPrefPath, (const char* org, const char* app), (org, app))
APEX_ON_USE(sdl, int, SDL_GetRendererInfo, (SDL_Renderer * renderer, SDL_RendererInfo* info), (renderer, info))
APEX_ON_USE(sdl, int, SDL_GetRendererOutputSize, (SDL_Renderer * renderer, int* w, int* h), (renderer, w, h))
APEX_ON_USE(sdl, Uint64, SDL_GetTicks64, (void), ())
APEX_ON_USE(sdl, int, SDL_GetWindowDisplayIndex, (SDL_Window * window), (window))
APEX_ON_USE(sdl, void, SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h))
APEX_ON_USE(sdl, int, SDL_Init, (Uint32 flags), (flags))
APEX_ON_USE(sdl, int, SDL_InitSubSystem, (Uint32 flags), (flags))
APEX_ON_USE(sdl, SDL_bool, SDL_IntersectRect, (const SDL_Rect* A, const SDL_Rect* B, SDL_Rect* result), (A, B, result))
APEX_ON_USE(sdl, SDL_JoystickID, SDL_JoystickInstanceID, (SDL_Joystick * joystick), (joystick))
APEX_ON_USE(sdl, void, SDL_LockAudio, (void), ())
APEX_ON_USE(sdl, int, SDL_LockTexture, (SDL_Texture * texture, const SDL_Rect* rect, void** pixels, int* pitch),
            (texture, rect, pixels, pitch))
APEX_ON_USE(sdl, int, SDL_OpenURL, (const char* url), (url))
APEX_ON_USE(sdl, int, SDL_PollEvent, (SDL_Event * event), (event))
APEX_ON_USE(sdl, int, SDL_QueryTexture, (SDL_Texture * texture, Uint32* format, int* access, int* w, int* h),
            (texture, format, access, w, h))
APEX_ON_USE(sdl, void, SDL_Quit, (void), ())
APEX_ON_USE(sdl, SDL_RWops*, SDL_RWFromFile, (const char* file, const char* mode), (file, mode))
APEX_ON_USE(sdl, int, SDL_RWclose, (SDL_RWops * context), (context))
APEX_ON_USE(sdl, int, SDL_RenderClear, (SDL_Renderer * renderer), (renderer))
APEX_ON_USE(sdl, int, SDL_RenderCopy,
            (SDL_Renderer * renderer, SDL_Texture* texture, const SDL_Rect* srcrect, const SDL_Rect* dstrect),
            (renderer, texture, srcrect, dstrect))
APEX_ON_USE(sdl, int, SDL_RenderCopyF,
            (SDL_Renderer * renderer, SDL_Texture* texture, const SDL_Rect* srcrect, const SDL_FRect* dstrect),
            (renderer, texture, srcrect, dstrect))
APEX_ON_USE(sdl, int, SDL_RenderFillRect, (SDL_Renderer * renderer, const SDL_Rect* rect), (renderer, rect))
APEX_ON_USE(sdl, int, SDL_RenderFillRectF, (SDL_Renderer * renderer, const SDL_FRect* rect), (renderer, rect))
APEX_ON_USE(sdl, int, SDL_RenderFlush, (SDL_Renderer * renderer), (renderer))
APEX_ON_USE(sdl, int, SDL_RenderGeometry,
            (SDL_Renderer * renderer, SDL_Texture* texture, const SDL_Vertex* vertices, int num_vertices,
             const int* indices, int num_indices),
            (renderer, texture, vertices, num_vertices, indices, num_indices))
APEX_ON_USE(sdl, void, SDL_RenderGetScale, (SDL_Renderer * renderer, float* scaleX, float* scaleY),
            (renderer, scaleX, scaleY))
APEX_ON_USE(sdl, void, SDL_RenderGetViewport, (SDL_Renderer * renderer, SDL_Rect* rect), (renderer, rect))
APEX_ON_USE(sdl, void, SDL_RenderPresent, (SDL_Renderer * renderer), (renderer))
APEX_ON_USE(sdl, int, SDL_RenderSetClipRect, (SDL_Renderer * renderer, const SDL_Rect* rect), (renderer, rect))
APEX_ON_USE(sdl, SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value))
APEX_ON_USE(sdl, int, SDL_SetRenderDrawBlendMode, (SDL_Renderer * renderer, SDL_BlendMode blendMode),
            (renderer, blendMode))
APEX_ON_USE(sdl, int, SDL_SetRenderDrawColor, (SDL_Renderer * renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a),
            (renderer, r, g, b, a))
APEX_ON_USE(sdl, int, SDL_SetSurfaceBlendMode, (SDL_Surface * surface, SDL_BlendMode blendMode), (surface, blendMode))
APEX_ON_USE(sdl, int, SDL_SetTextureAlphaMod, (SDL_Texture * texture, Uint8 alpha), (texture, alpha))
APEX_ON_USE(sdl, int, SDL_SetTextureBlendMode, (SDL_Texture * texture, SDL_BlendMode blendMode), (texture, blendMode))
APEX_ON_USE(sdl, int, SDL_SetTextureColorMod, (SDL_Texture * texture, Uint8 r, Uint8 g, Uint8 b), (texture, r, g, b))
APEX_ON_USE(sdl, int, SDL_SetWindowFullscreen, (SDL_Window * window, Uint32 flags), (window, flags))
APEX_ON_USE(sdl, void, SDL_StopTextInput, (void), ())
APEX_ON_USE(sdl, void, SDL_UnlockAudio, (void), ())
APEX_ON_USE(sdl, void, SDL_UnlockTexture, (SDL_Texture * texture), (texture))
APEX_ON_USE(sdl, int, SDL_UpdateTexture, (SDL_Texture * texture, const SDL_Rect* rect, const void* pixels, int pitch),
            (texture, rect, pixels, pitch))
APEX_ON_USE(sdl, Uint32, SDL_WasInit, (Uint32 flags), (flags))
APEX_ON_USE(sdl, void, SDL_free, (void* mem), (mem))
APEX_ON_USE(sdl, char*, SDL_getenv, (const char* name), (name))
APEX_ON_USE(sdl, int, SDL_UpperBlitScaled,
            (SDL_Surface * src, const SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect),
            (src, srcrect, dst, dstrect))

APEX_ON_USE(mixer, int, Mix_Init, (int flags), (flags))
APEX_ON_USE(mixer, void, Mix_Quit, (void), ())
APEX_ON_USE(mixer, int, Mix_OpenAudio, (int frequency, Uint16 format, int channels, int chunksize),
            (frequency, format, channels, chunksize))
APEX_ON_USE(mixer, void, Mix_CloseAudio, (void), ())
APEX_ON_USE(mixer, int, Mix_AllocateChannels, (int numchans), (numchans))
APEX_ON_USE(mixer, Mix_Chunk*, Mix_LoadWAV, (const char* file), (file))
APEX_ON_USE(mixer, Mix_Music*, Mix_LoadMUS, (const char* file), (file))
APEX_ON_USE(mixer, void, Mix_FreeChunk, (Mix_Chunk * chunk), (chunk))
APEX_ON_USE(mixer, void, Mix_FreeMusic, (Mix_Music * music), (music))
APEX_ON_USE(mixer, int, Mix_PlayChannel, (int channel, Mix_Chunk* chunk, int loops), (channel, chunk, loops))
APEX_ON_USE(mixer, int, Mix_PlayMusic, (Mix_Music * music, int loops), (music, loops))
APEX_ON_USE(mixer, int, Mix_HaltChannel, (int channel), (channel))
APEX_ON_USE(mixer, int, Mix_HaltMusic, (void), ())
APEX_ON_USE(mixer, int, Mix_Volume, (int channel, int volume), (channel, volume))
APEX_ON_USE(mixer, int, Mix_VolumeMusic, (int volume), (volume))
APEX_ON_USE(mixer, int, Mix_MasterVolume, (int volume), (volume))
APEX_ON_USE(mixer, int, Mix_Playing, (int channel), (channel))
APEX_ON_USE(mixer, int, Mix_PlayingMusic, (void), ())
APEX_ON_USE(mixer, int, Mix_QuerySpec, (int* frequency, Uint16* format, int* channels), (frequency, format, channels))
APEX_ON_USE(mixer, int, Mix_RegisterEffect, (int chan, Mix_EffectFunc_t f, Mix_EffectDone_t d, void* arg),
            (chan, f, d, arg))

APEX_ON_USE(ttf, int, TTF_Init, (void), ())
APEX_ON_USE(ttf, int, TTF_WasInit, (void), ())
APEX_ON_USE(ttf, TTF_Font*, TTF_OpenFont, (const char* file, int ptsize), (file, ptsize))
APEX_ON_USE(ttf, void, TTF_CloseFont, (TTF_Font * font), (font))
APEX_ON_USE(ttf, int, TTF_SizeUTF8, (TTF_Font * font, const char* text, int* w, int* h), (font, text, w, h))
APEX_ON_USE(ttf, SDL_Surface*, TTF_RenderUTF8_Blended, (TTF_Font * font, const char* text, SDL_Color fg),
            (font, text, fg))

APEX_ON_USE(image, SDL_Surface*, IMG_Load, (const char* file), (file))
APEX_ON_USE(image, int, IMG_SavePNG, (SDL_Surface * surface, const char* file), (surface, file))

APEX_ON_USE(curl, CURLcode, curl_global_init, (long flags), (flags))
APEX_ON_USE(curl, void, curl_global_cleanup, (void), ())
APEX_ON_USE(curl, void, curl_free, (void* p), (p))
APEX_ON_USE(curl, CURLU*, curl_url, (void), ())
APEX_ON_USE(curl, void, curl_url_cleanup, (CURLU * handle), (handle))
APEX_ON_USE(curl, CURLUcode, curl_url_get, (CURLU * handle, CURLUPart what, char** part, unsigned int flags),
            (handle, what, part, flags))
APEX_ON_USE(curl, CURLUcode, curl_url_set, (CURLU * handle, CURLUPart what, const char* part, unsigned int flags),
            (handle, what, part, flags))
APEX_ON_USE(curl, CURL*, curl_easy_init, (void), ())
APEX_ON_USE(curl, void, curl_easy_cleanup, (CURL * handle), (handle))
APEX_ON_USE(curl, const char*, curl_easy_strerror, (CURLcode code), (code))
APEX_ON_USE(curl, curl_slist*, curl_slist_append, (curl_slist * list, const char* data), (list, data))
APEX_ON_USE(curl, void, curl_slist_free_all, (curl_slist * list), (list))
APEX_ON_USE(curl, CURLM*, curl_multi_init, (void), ())
APEX_ON_USE(curl, CURLMcode, curl_multi_cleanup, (CURLM * multi), (multi))
APEX_ON_USE(curl, CURLMcode, curl_multi_add_handle, (CURLM * multi, CURL* easy), (multi, easy))
APEX_ON_USE(curl, CURLMcode, curl_multi_remove_handle, (CURLM * multi, CURL* easy), (multi, easy))
APEX_ON_USE(curl, CURLMcode, curl_multi_perform, (CURLM * multi, int* running), (multi, running))
APEX_ON_USE(curl, CURLMsg*, curl_multi_info_read, (CURLM * multi, int* left), (multi, left))
APEX_ON_USE(curl, CURLMcode, curl_multi_poll,
            (CURLM * multi, struct curl_waitfd extra[], unsigned int extras, int timeoutMs, int* numfds),
            (multi, extra, extras, timeoutMs, numfds))

// The two with a value of a kind that depends on the option: passed on as
// that kind (curl's own ranges of option numbers say which).
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
    // Looked up on the first call and kept; a static's set-up is guarded, so threads may arrive
    // together. The type comes from curl's header and so stays variadic, which the call needs.
    // APEX_ON_USE cannot write this function: C++ has no way to pass "..." on, and curl offers no
    // form that takes a va_list, so the one value must be read as its proper type and passed
    // again.
    static const auto real = reinterpret_cast<decltype(&curl_easy_setopt)>(curl().symbol("curl_easy_setopt"));
    va_list ap;
    va_start(ap, option);
    CURLcode result;
    // The tests go upwards through the ranges, and each relies on those before it having failed;
    // in another order a pointer could be read as a number. CURLOPT_TIMEOUT_MS is 155 and is read
    // as a long, CURLOPT_URL is 10002 and read as a pointer, CURLOPT_WRITEFUNCTION is 20011 and
    // read as a function pointer. As with curl itself, the caller must pass exactly that kind: a
    // plain int where a long is read is undefined, so write 1L and not 1.
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = real(handle, option, va_arg(ap, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        result = real(handle, option, va_arg(ap, void*));
    else if (option < CURLOPTTYPE_OFF_T)
        result = real(handle, option, va_arg(ap, void (*)()));
    else if (option < CURLOPTTYPE_BLOB)
        result = real(handle, option, va_arg(ap, curl_off_t));
    else
        result = real(handle, option, va_arg(ap, void*));
    // va_end must run in the function that called va_start, before it returns, so the result is
    // held in a variable and not returned from the branches.
    va_end(ap);
    return result;
}

// Needs no choice by range: whether curl answers with a long, a text or a list, the argument is a
// pointer to the caller's variable. It is passed on as it came, so it must point to the type that
// `info` calls for, or curl writes the wrong size there.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
    static const auto real = reinterpret_cast<decltype(&curl_easy_getinfo)>(curl().symbol("curl_easy_getinfo"));
    va_list ap;
    va_start(ap, info);
    void* out = va_arg(ap, void*);  // always where to put the answer
    // Can end before the call, since the only argument has already been read into `out`.
    va_end(ap);
    return real(handle, info, out);
}

}  // extern "C"
