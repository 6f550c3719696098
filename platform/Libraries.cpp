// SDL_mixer, SDL_ttf, SDL_image and libcurl, each loaded the first time one
// of its functions is called. With their own libraries they are some sixty
// shared objects to map and link, most of a headless start-up, and a
// headless run plays no sound, draws no text, reads no picture's pixels
// unless it takes a shot, and sends no request unless the network is there.
// The program is linked against these definitions instead of the libraries;
// each forwards to the library's own function, looked up once.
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

class Library {
public:
    explicit Library(const char* soname) : soname_(soname) {}
    // The function `name` of the library; the library opened on first use.
    // A library or function missing is an installation at fault: said on
    // the console, and the program ends, as it would at start-up were it
    // linked to the library.
    void* symbol(const char* name) {
        std::call_once(opened_, [this] { handle_ = dlopen(soname_, RTLD_LAZY | RTLD_LOCAL); });
        if (!handle_) {
            std::fprintf(stderr, "apexloop: cannot load %s: %s\n", soname_, dlerror());
            std::exit(127);
        }
        void* f = dlsym(handle_, name);
        if (!f) {
            std::fprintf(stderr, "apexloop: %s has no %s\n", soname_, name);
            std::exit(127);
        }
        return f;
    }

private:
    const char* soname_;
    std::once_flag opened_;
    void* handle_ = nullptr;
};

// A library is mapped once a process, as the dynamic linker would map it:
// its handle belongs to the process, not to an engine or a game, and holds no
// state of theirs.
Library& mixer() {
    static Library l(APEX_SONAME_SDL2_MIXER);
    return l;
}
Library& ttf() {
    static Library l(APEX_SONAME_SDL2_TTF);
    return l;
}
Library& image() {
    static Library l(APEX_SONAME_SDL2_IMAGE);
    return l;
}
Library& curl() {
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
    static const auto real = reinterpret_cast<decltype(&curl_easy_setopt)>(curl().symbol("curl_easy_setopt"));
    va_list ap;
    va_start(ap, option);
    CURLcode result;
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
    va_end(ap);
    return result;
}

CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
    static const auto real = reinterpret_cast<decltype(&curl_easy_getinfo)>(curl().symbol("curl_easy_getinfo"));
    va_list ap;
    va_start(ap, info);
    void* out = va_arg(ap, void*);  // always where to put the answer
    va_end(ap);
    return real(handle, info, out);
}

}  // extern "C"
