/*
 * Turns picture files into shared textures, one for each path asked for. In lazy mode a request
 * first parses just the file's header for its size; a file that is neither PNG nor JPEG, or a
 * cache that is not lazy, goes straight to a full decode through SDL_image. The decoded pixels end
 * up in one ARGB8888 surface owned by the texture, beside the textures made from it for each
 * renderer. A renderer has to be forgotten here before it is destroyed, since SDL frees a
 * renderer's textures with it and the handles kept here would dangle.
 */
#include "platform/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace plat {

namespace {

bool everyPixelOpaque(SDL_Surface* s) {
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
    for (int y = 0; y < s->h; ++y) {
        // The pitch counts bytes and may include padding, so the row is found on a byte pointer
        // before the cast to pixels.
        auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + std::ptrdiff_t{y} * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] >> 24) != 0xFF) return false;
    }
    return true;
}

// The first byte is the most significant: 01 02 gives 258. Four bytes at most fit the result.
std::uint32_t bigEndian(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
    return v;
}

// NotPicture also covers a file that cannot be opened.
enum class Header { Size, NotPicture, Other };

// The size from a PNG's header (its first chunk, IHDR) or a JPEG's frame
// header (the first SOF segment). Other: a file of another kind, read whole.
Header readSize(const std::string& file, int& w, int& h, std::string& error) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        error = "Couldn't open " + file;
        return Header::NotPicture;
    }
    struct Closer {
        std::FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{f};
    unsigned char b[33];
    const std::size_t n = std::fread(b, 1, sizeof b, f);
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (n >= 8 && std::equal(png, png + 8, b)) {
        // Length 13, "IHDR", width, height, bit depth, colour type.
        if (n < 26 || bigEndian(b + 8, 4) != 13 || std::string(reinterpret_cast<char*>(b + 12), 4) != "IHDR") {
            error = "PNG header is damaged";
            return Header::NotPicture;
        }
        // A stored value of 2^31 or more turns negative here and is refused by the range check
        // below.
        w = static_cast<int>(bigEndian(b + 16, 4));
        h = static_cast<int>(bigEndian(b + 20, 4));
        const int depth = b[24], type = b[25];
        const bool known = (type == 0 && (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16)) ||
                           (type == 3 && (depth == 1 || depth == 2 || depth == 4 || depth == 8)) ||
                           ((type == 2 || type == 4 || type == 6) && (depth == 8 || depth == 16));
        if (w <= 0 || h <= 0 || w > (1 << 24) || h > (1 << 24) || !known) {
            error = "PNG header is damaged";
            return Header::NotPicture;
        }
        return Header::Size;
    }
    if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) {
        // Segments: FF, marker, two bytes of length (counting themselves), content.
        long at = 2;
        for (;;) {
            unsigned char m[9];
            if (std::fseek(f, at, SEEK_SET) != 0 || std::fread(m, 1, 4, f) != 4 || m[0] != 0xFF) break;
            const int marker = m[1];
            const long length = static_cast<long>(bigEndian(m + 2, 2));
            // Moving on one byte lets the second FF be read as the start of the marker.
            if (marker == 0xFF) {  // fill byte
                ++at;
                continue;
            }
            // C4, C8 and CC lie in the same range but are not frame headers.
            const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (frame) {
                // The read goes on behind the four bytes already taken: m[4] is the sample
                // precision, then come height and width. With the length field and the component
                // count that makes at least 8 bytes.
                if (length < 8 || std::fread(m + 4, 1, 5, f) != 5) break;
                h = static_cast<int>(bigEndian(m + 5, 2));
                w = static_cast<int>(bigEndian(m + 7, 2));
                if (w <= 0 || h <= 0) break;
                return Header::Size;
            }
            if (marker == 0xD9 || marker == 0xDA || length < 2) break;  // image data before any frame header
            // The length leaves out the marker's two bytes: a segment at 2 with length 16 puts the
            // next one at 20.
            at += 2 + length;
        }
        error = "JPEG header is damaged";
        return Header::NotPicture;
    }
    return Header::Other;
}

}  // namespace

bool Texture::readPixels(std::string* error) {
    if (pixelsTried_) {
        if (!surface && error) *error = "could not be read";
        return surface != nullptr;
    }
    // Set before the attempt, so a failure is final too: later calls neither open the file again
    // nor repeat the detailed reason.
    pixelsTried_ = true;
    SDL_Surface* s = IMG_Load(file.c_str());
    if (!s) {
        if (error) *error = IMG_GetError();
        return false;
    }
    // One pixel format for every image keeps the renderers simple.
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!conv) {
        if (error) *error = SDL_GetError();
        return false;
    }
    // A width of 0 means no header was read, and the size is then taken from the decoded picture.
    if (width && (conv->w != width || conv->h != height)) {
        if (error) *error = "the picture's size is not its header's";
        SDL_FreeSurface(conv);
        return false;
    }
    width = conv->w;
    height = conv->h;
    surface = conv;
    opaque = everyPixelOpaque(conv);
    return true;
}

Texture::~Texture() {
    for (auto& [r, t] : perRenderer)
        if (t) SDL_DestroyTexture(t);
    if (surface) SDL_FreeSurface(surface);
}

std::string TextureCache::resolve(const std::string& path) const {
    return path.empty() || path[0] == '/' ? path : root_ + "/" + path;
}

std::shared_ptr<Texture> TextureCache::get(const std::string& path, std::string& error) {
    // The key is the path as given, before resolving, so two spellings of one file load it twice.
    // Failures are not stored, and the next request tries the file again.
    auto it = cache_.find(path);
    if (it != cache_.end()) return it->second;
    auto t = std::make_shared<Texture>();
    t->path = path;
    t->file = resolve(path);
    std::string why;
    const Header header = lazy_ ? readSize(t->file, t->width, t->height, why) : Header::Other;
    if (header == Header::NotPicture) {
        error = why;
        return nullptr;
    }
    if (header == Header::Other && !t->readPixels(&error)) return nullptr;
    ++filesLoaded_;
    cache_[path] = t;
    return t;
}

void TextureCache::forgetRenderer(SDL_Renderer* r) {
    for (auto& [path, t] : cache_) {
        auto it = t->perRenderer.find(r);
        if (it != t->perRenderer.end()) {
            if (it->second) SDL_DestroyTexture(it->second);
            // With the entry gone, a later renderer at the same address does not find a destroyed
            // texture. The surface stays, so textures can be made again without decoding the file.
            t->perRenderer.erase(it);
        }
    }
}

}  // namespace plat
