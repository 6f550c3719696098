#include "online/Secrets.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace apex {

namespace {

// From this length a secret is masked wherever it occurs, inside longer text
// too. A shorter one is masked where it stands on its own: inside a longer
// run of letters and digits (a word, a path, another id) those few characters
// are not the secret, and masking them would garble every line.
constexpr std::size_t kMaskedAnywhere = 6;

bool partOfToken(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; }

bool standsAlone(const std::string& text, std::size_t at, std::size_t length) {
    bool before = at == 0 || !partOfToken(text[at - 1]);
    bool after = at + length >= text.size() || !partOfToken(text[at + length]);
    return before && after;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool hex4(const std::string& t, std::size_t at, std::uint32_t& out) {
    if (at + 4 > t.size()) return false;
    out = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        int d = hexDigit(t[at + k]);
        if (d < 0) return false;
        out = out * 16 + std::uint32_t(d);
    }
    return true;
}

void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// The text with every JSON escape read, wherever it stands; `from[i]` is where
// in the text decoded byte i came from (its escape's backslash).
std::string unescaped(const std::string& t, std::vector<std::size_t>& from) {
    std::string out;
    from.clear();
    for (std::size_t i = 0; i < t.size();) {
        std::size_t start = i;
        if (t[i] != '\\' || i + 1 >= t.size()) {
            out += t[i++];
        } else {
            char e = t[i + 1];
            std::uint32_t cp = 0, low = 0;
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    i += 2;
                    break;
                case 'b':
                    out += '\b';
                    i += 2;
                    break;
                case 'f':
                    out += '\f';
                    i += 2;
                    break;
                case 'n':
                    out += '\n';
                    i += 2;
                    break;
                case 'r':
                    out += '\r';
                    i += 2;
                    break;
                case 't':
                    out += '\t';
                    i += 2;
                    break;
                case 'u':
                    if (!hex4(t, i + 2, cp)) {
                        out += t[i++];
                        break;
                    }
                    i += 6;
                    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < t.size() && t[i] == '\\' && t[i + 1] == 'u' &&
                        hex4(t, i + 2, low) && low >= 0xDC00 && low < 0xE000) {
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                        i += 6;
                    }
                    appendUtf8(out, cp);
                    break;
                default:
                    out += t[i++];
                    break;
            }
        }
        from.resize(out.size(), start);
    }
    return out;
}

// The mask as it may stand inside a JSON text: its few shown characters escaped.
std::string jsonSafe(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            static const char* hex = "0123456789abcdef";
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

}  // namespace

std::string maskSecret(const std::string& secret) {
    std::string shown = secret.size() >= 12 ? secret.substr(0, 4) : "";
    return shown + "****(" + std::to_string(secret.size()) + ")";
}

namespace {

// One way a secret may stand in the text, and what replaces it.
struct Form {
    std::string text, mask;
    bool anywhere;
};

std::vector<Form> formsOf(const std::vector<std::string>& secrets) {
    std::vector<Form> forms;
    for (const auto& s : secrets) {
        if (s.empty()) continue;
        bool known = false;
        for (const auto& f : forms) known = known || f.text == s;
        if (!known) forms.push_back({s, maskSecret(s), s.size() >= kMaskedAnywhere});
    }
    return forms;
}

// Every place a form stands, in the text as read and with its JSON escapes
// read, all found in the text as given and replaced in one pass: a mask is
// never looked through again (it may hold another secret, or the same short
// one), and the line grows by no more than its masks.
std::string maskForms(const std::string& text, const std::vector<Form>& forms) {
    struct Span {
        std::size_t begin, end;
        std::string mask;
    };
    std::vector<Span> spans;
    for (const auto& f : forms) {
        const std::string& s = f.text;
        for (std::size_t at = text.find(s); at != std::string::npos;) {
            if (f.anywhere || standsAlone(text, at, s.size())) {
                spans.push_back({at, at + s.size(), f.mask});
                at = text.find(s, at + s.size());
            } else {
                at = text.find(s, at + 1);
            }
        }
    }
    if (text.find('\\') != std::string::npos) {
        std::vector<std::size_t> from;
        const std::string plain = unescaped(text, from);
        for (const auto& f : forms) {
            const std::string& s = f.text;
            for (size_t at = plain.find(s); at != std::string::npos; at = plain.find(s, at + s.size())) {
                if (!f.anywhere && !standsAlone(plain, at, s.size())) continue;
                std::size_t end = at + s.size() < from.size() ? from[at + s.size()] : text.size();
                spans.push_back({from[at], end, jsonSafe(f.mask)});
            }
        }
    }
    if (spans.empty()) return text;
    // Overlapping finds become one, masked as the first and longest of them
    // (a find as it stands before the same one escaped).
    std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
        return a.begin != b.begin ? a.begin < b.begin : a.end > b.end;
    });
    std::string out;
    out.reserve(text.size());
    std::size_t done = 0;
    for (std::size_t i = 0; i < spans.size();) {
        std::size_t end = spans[i].end;
        std::size_t j = i + 1;
        for (; j < spans.size() && spans[j].begin < end; ++j) end = std::max(end, spans[j].end);
        out.append(text, done, spans[i].begin - done);
        out += spans[i].mask;
        done = end;
        i = j;
    }
    out.append(text, done, std::string::npos);
    return out;
}

// The shown part of `text` (cut after `maxBytes`, the whole length noted),
// made ready for the console by `prepare` and then masked with `forms`.
std::string cutAndMask(const std::string& text, const std::vector<Form>& forms, std::size_t maxBytes,
                       std::string (*prepare)(const std::string&)) {
    auto ready = [&](const std::string& t) { return maskForms(prepare ? prepare(t) : t, forms); };
    if (text.size() <= maxBytes) return ready(text);
    // A secret that begins in the shown part is masked whole, escaped or not
    // (an escape is at most twelve bytes for four of the secret).
    std::size_t longest = 0;
    for (const auto& f : forms) longest = std::max(longest, f.text.size());
    const std::size_t margin = 6 * longest + 12;
    std::string shown = ready(text.substr(0, maxBytes + margin));
    // The margin's worth at the end may hold a secret cut short: never shown,
    // however much the masks before it shortened the text.
    const bool whole = text.size() <= maxBytes + margin;
    std::size_t keep = whole                   ? std::min(maxBytes, shown.size())
                       : shown.size() > margin ? std::min(maxBytes, shown.size() - margin)
                                               : 0;
    return shown.substr(0, keep) + "... (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace

std::string redactSecrets(std::string text, const std::vector<std::string>& secrets) {
    return maskForms(text, formsOf(secrets));
}

std::string redactAndCut(const std::string& text, const std::vector<std::string>& secrets, std::size_t maxBytes) {
    return cutAndMask(text, formsOf(secrets), maxBytes, nullptr);
}

std::string escapeRedactAndCut(const std::string& text, const std::vector<std::string>& secrets, std::size_t maxBytes) {
    // Masked after the escaping: the letters of an escape next to the text
    // that follows may spell a secret the text itself does not hold ("\t" and
    // "arnix.sid=..."). A secret with control bytes in it is looked for as it
    // shows escaped too, and no mask brings a control byte back.
    std::vector<Form> forms = formsOf(secrets);
    const std::size_t raw = forms.size();
    for (std::size_t i = 0; i < raw; ++i) {
        forms[i].mask = escapeControls(forms[i].mask);
        std::string shown = escapeControls(forms[i].text);
        if (shown != forms[i].text) forms.push_back({shown, forms[i].mask, forms[i].anywhere});
    }
    return cutAndMask(text, forms, maxBytes, &escapeControls);
}

std::string escapeControls(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080 to U+009F: CSI and the other C1 controls some terminals obey.
            unsigned char d = static_cast<unsigned char>(text[++i]);
            out += "\\u00";
            out += hex[d >> 4];
            out += hex[d & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

}  // namespace apex
