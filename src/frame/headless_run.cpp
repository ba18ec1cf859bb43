// A game's own headless tests: the variables FrameLoop_Run reads for a fixed step on a
// virtual clock, a quit after N frames, a pad script and frame hashes, and the script's
// small format: "STEP PAD0 [PAD1]" lines, pads in hex or PAD_ names joined by |.
#include "frame/headless_run_internal.h"

#include <cctype>
#include <cstdarg>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// ParsePad masks hex input with this. It covers the twelve PAD_ bits, which is also the most that
// three hex digits can hold.
constexpr PadButtons PAD_BITS = 0xfff;

// ParsePad compares whole names against this table, case included, so "pad_up" or "PAD_BUTTON"
// matches nothing.
const struct {
    const char *name;
    PadButtons bits;
} PAD_NAMES[] = {{"PAD_UP", PAD_UP},           {"PAD_DOWN", PAD_DOWN},       {"PAD_LEFT", PAD_LEFT},
                 {"PAD_RIGHT", PAD_RIGHT},     {"PAD_BUTTON1", PAD_BUTTON1}, {"PAD_BUTTON2", PAD_BUTTON2},
                 {"PAD_BUTTON3", PAD_BUTTON3}, {"PAD_BUTTON4", PAD_BUTTON4}, {"PAD_BUTTON5", PAD_BUTTON5},
                 {"PAD_BUTTON6", PAD_BUTTON6}, {"PAD_BUTTON7", PAD_BUTTON7}, {"PAD_BUTTON8", PAD_BUTTON8}};

// A whole decimal number from 1 to INT_MAX and nothing else.
bool ParseCount(const std::string &text, int *value)
{
    // INT_MAX has ten digits, so ten are enough for any accepted value and always fit a long long;
    // strtoll therefore cannot overflow here and errno need not be read.
    if (text.empty() || text.size() > 10)
        return false;
    // strtoll would skip leading blanks, take a sign and stop quietly at trailing letters; this
    // check refuses "+5", " 5" and "5x" first.
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v < 1 || v > INT_MAX)
        return false;
    *value = static_cast<int>(v);
    return true;
}

// A pad: hex (0x optional, up to fff) or PAD_ names joined by |.
bool ParsePad(const std::string &text, PadButtons *bits)
{
    if (text.compare(0, 4, "PAD_") == 0) {
        // PAD_UP|PAD_BUTTON1 gives 0x001 | 0x010 = 0x011; naming a button twice changes nothing,
        // as the bits are ORed.
        PadButtons all = 0;
        std::size_t start = 0;
        while (true) {
            const std::size_t bar = text.find('|', start);
            const std::string name = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            bool known = false;
            for (const auto &pad : PAD_NAMES)
                if (name == pad.name) {
                    all |= pad.bits;
                    known = true;
                }
            // An empty name matches no table entry, so a leading, doubled or trailing bar is
            // refused here too. After a trailing bar, start equals the text's length, where substr
            // still validly returns an empty string.
            if (!known)
                return false;
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
        *bits = all;
        return true;
    }
    std::string digits = text;
    if (digits.compare(0, 2, "0x") == 0 || digits.compare(0, 2, "0X") == 0)
        digits = digits.substr(2);
    // A bare "0x" leaves no digits and fails here. Digits are counted after the prefix with
    // leading zeros included, so "0x011" passes and "0011" does not.
    if (digits.empty() || digits.size() > 3)
        return false;
    // The cast matters because isxdigit is undefined for negative char values other than EOF,
    // which bytes above 127 can be.
    for (char c : digits)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    *bits = static_cast<PadButtons>(std::strtoul(digits.c_str(), nullptr, 16)) & PAD_BITS;
    return true;
}

} // namespace

// Takes printf arguments, so a std::string must be passed through c_str(). Results longer than
// 1023 bytes are cut to fit the buffer, which can happen with a long path.
std::string FrameLoop_Format(const char *format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return std::string(text);
}

// Splits the line into words after dropping a # comment, then parses the step and one or two pads.
// A blank or comment-only line succeeds with step 0, which ParseCount never yields, so the caller
// can tell it from a real entry. On failure *why is set and *out may be partly filled.
bool FrameLoop_ParseScriptLine(const char *line, InputScriptLine *out, std::string *why)
{
    std::string text(line);
    const std::size_t hash = text.find('#');
    if (hash != std::string::npos)
        text.resize(hash);
    // Up to one word more than a line may hold, to tell that there are too many.
    constexpr std::size_t MAX_WORDS = 2 + MAX_PADS;
    std::string words[MAX_WORDS];
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < text.size() && count < MAX_WORDS) {
        // Carriage return counts as a blank, so lines ending in CR LF parse the same as those
        // ending in LF.
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r'))
            i++;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r')
            i++;
        // Trailing blanks leave i equal to start; without this test they would add an empty word
        // and upset the count.
        if (i > start)
            words[count++] = text.substr(start, i - start);
    }
    out->step = 0;
    // Clearing both pads first lets a line omit PAD1: "5 PAD_UP" leaves pad 1 with nothing held.
    out->pads[0] = out->pads[1] = 0;
    if (count == 0)
        return true;
    if (count < 2 || count > 1 + MAX_PADS) {
        *why = "give STEP PAD0 [PAD1]";
        return false;
    }
    int step = 0;
    if (!ParseCount(words[0], &step)) {
        *why = FrameLoop_Format("step \"%s\" is not a whole number from 1", words[0].c_str());
        return false;
    }
    out->step = step;
    for (std::size_t p = 1; p < count; p++)
        if (!ParsePad(words[p], &out->pads[p - 1])) {
            *why = FrameLoop_Format("pad \"%s\" is neither hex from 0 to fff nor PAD_ names joined by |", words[p].c_str());
            return false;
        }
    return true;
}

bool FrameLoop_LoadScript(const char *path, InputScript *script, std::string *error)
{
    script->path = path;
    script->lines.clear();
    script->next = 0;
    std::FILE *file = std::fopen(path, "r");
    if (file == nullptr) {
        *error = FrameLoop_Format("%s: cannot read the pad script: %s", path, std::strerror(errno));
        return false;
    }
    std::string line;
    int number = 0;
    bool ok = true;
    // The end of the file also ends a line, so a last line without a newline is still parsed. If
    // nothing follows the final newline, the loop stops without counting another line.
    for (int c = std::fgetc(file);; c = std::fgetc(file)) {
        if (c != EOF && c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        if (c == EOF && line.empty())
            break;
        number++;
        InputScriptLine parsed;
        std::string why;
        // A zero byte would end the C string early and hide the rest of the line, so it is refused
        // before parsing; why is then still empty and the message says "not text".
        if (line.find('\0') != std::string::npos || !FrameLoop_ParseScriptLine(line.c_str(), &parsed, &why)) {
            *error = FrameLoop_Format("%s:%d: %s", path, number, why.empty() ? "not text" : why.c_str());
            ok = false;
            break;
        }
        if (parsed.step != 0) {
            // Steps must strictly rise, since FrameLoop_ScriptPads walks the list with a cursor
            // that never goes back; a repeated step is refused as well.
            if (!script->lines.empty() && parsed.step <= script->lines.back().step) {
                *error = FrameLoop_Format("%s:%d: step %d does not come after step %d", path, number,
                                          static_cast<int>(parsed.step), static_cast<int>(script->lines.back().step));
                ok = false;
                break;
            }
            // The number counts blank and comment lines too, so later messages point at the right
            // place in the script.
            parsed.lineNumber = number;
            script->lines.push_back(parsed);
        }
        line.clear();
        if (c == EOF)
            break;
    }
    std::fclose(file);
    return ok;
}

// Each line holds until the next one takes over, and the last holds from then on. With lines at
// steps 5 and 9, step 4 gives no buttons, steps 5 to 8 give the first line and step 9 the second.
// Ask for steps in ascending order, because next only moves forward until the script is loaded
// again.
void FrameLoop_ScriptPads(InputScript *script, std::int32_t step, PadButtons pads[MAX_PADS])
{
    while (script->next < script->lines.size() && script->lines[script->next].step <= step)
        script->next++;
    for (int p = 0; p < MAX_PADS; p++)
        pads[p] = script->next == 0 ? 0 : script->lines[script->next - 1].pads[p];
}

// A null from get means the variable is unset and keeps its default. The script comes last because
// its range check needs the fixed step and frame count already read. On false, *error is set and
// run may be partly filled.
bool FrameLoop_ReadHeadless(const char *(*get)(const char *name), HeadlessRun *run, std::string *error)
{
    run->fixedStep = false;
    // Zero means no limit; ParseCount refuses 0, so a given value cannot be mistaken for it.
    run->quitAfter = 0;
    run->scripted = false;
    run->hashPath.clear();
    if (const char *fixed = get("SPRITEFW_FIXED_STEP")) {
        if (std::strcmp(fixed, "1") == 0)
            run->fixedStep = true;
        else if (std::strcmp(fixed, "0") != 0 && fixed[0] != '\0') {
            *error = FrameLoop_Format("SPRITEFW_FIXED_STEP=%s: give 1 (or 0 for off)", fixed);
            return false;
        }
    }
    if (const char *quit = get("SPRITEFW_QUIT_AFTER")) {
        if (!ParseCount(quit, &run->quitAfter)) {
            *error = FrameLoop_Format("SPRITEFW_QUIT_AFTER=%s: give a number of frames from 1", quit);
            return false;
        }
    }
    if (const char *hashes = get("SPRITEFW_FRAME_HASHES")) {
        if (hashes[0] == '\0') {
            *error = "SPRITEFW_FRAME_HASHES is empty: give the file the frame hashes go to";
            return false;
        }
        run->hashPath = hashes;
    }
    if (const char *script = get("SPRITEFW_INPUT_SCRIPT")) {
        if (script[0] == '\0') {
            *error = "SPRITEFW_INPUT_SCRIPT is empty: give the pad script's file";
            return false;
        }
        if (!FrameLoop_LoadScript(script, &run->script, error))
            return false;
        run->scripted = true;
        // One step a frame: a line past the last frame can be told before the run.
        if (run->fixedStep && run->quitAfter > 0 && !run->script.lines.empty() &&
            run->script.lines.back().step > run->quitAfter) {
            // The last line has the highest step, so checking it covers the whole script. With a
            // quit after 100 frames, step 100 is accepted and step 101 refused.
            const InputScriptLine &last = run->script.lines.back();
            *error = FrameLoop_Format("%s:%d: step %d is beyond the run, which ends at step %d", run->script.path.c_str(),
                                      last.lineNumber, static_cast<int>(last.step), run->quitAfter);
            return false;
        }
    }
    return true;
}

// Computes a 64-bit FNV-1a hash over the visible pixels: each byte is XORed in, then the hash is
// multiplied, wrapping modulo 2^64.
std::uint64_t FrameLoop_HashFrame(const SDL_Surface *screen)
{
    std::uint64_t hash = 14695981039346656037ull;
    const int bytes = screen->format->BytesPerPixel;
    for (int y = 0; y < screen->h; y++) {
        // Rows are found by pitch, which may exceed the pixel bytes; any padding at a row's end
        // stays out of the hash.
        const Uint8 *row = static_cast<const Uint8 *>(screen->pixels) + y * screen->pitch;
        for (int x = 0; x < screen->w; x++) {
            if (bytes == 2) {
                // A 16-bit pixel is hashed low byte first by value, so 0x1234 feeds 0x34 then 0x12
                // on either byte order. Other depths are hashed in memory order.
                Uint16 pixel;
                std::memcpy(&pixel, row + 2 * x, sizeof pixel);
                hash = (hash ^ (pixel & 0xffu)) * 1099511628211ull;
                hash = (hash ^ (pixel >> 8)) * 1099511628211ull;
            } else {
                for (int b = 0; b < bytes; b++)
                    hash = (hash ^ row[bytes * x + b]) * 1099511628211ull;
            }
        }
    }
    return hash;
}
