#include "alq/alqwrite/channel_lines.h"

#include "alq/core/number_text.h"
#include "alq/core/utilities.h"
#include "alq/store/level_tracking.h"

using quillary::Align;
using quillary::AlqLineBuilder;
using quillary::AlqTextOut;

namespace {

unsigned long Channel(const T_ChanRec& r) {
    return r.Num / 256;
}
unsigned Attribute(const T_ChanRec& r) {
    return r.Num % 256;
}
bool IsPreset(const T_ChanRec& r) {
    return (r.Flags & CHAN_PRESET) != 0;
}
unsigned RawByte(const T_ChanRec& r) {
    return r.Level & 0xFF;
}
// A preset number runs past 255 (presets 1..750): it is written whole.
unsigned PresetNumber(const T_ChanRec& r) {
    return r.Level;
}
unsigned Percent(const T_ChanRec& r) {
    return static_cast<unsigned>(Level2Percent(r.Level));
}

// The separator of a level; a preset focus is tracked by its raw value.
char Separator(const T_ChanRec& r) {
    return GetSeparator(r.Num, static_cast<uint16_t>(IsPreset(r) ? RawByte(r) : Percent(r)));
}

// " 12/50 ": a channel, its separator and its level or preset number. A
// percentage stands left in three places, a preset number as three digits.
quillary::ItemText LevelItem(unsigned long channel, char separator, unsigned value, bool preset) {
    quillary::ItemText item;
    item.Char(' ').Number(channel, 3).Char(separator);
    if (preset)
        item.Number(value, 3, Align::Right, 3);
    else
        item.Number(value, 3, Align::Left);
    return item;
}

// " 12.03" and the separator: an attribute's channel and attribute number.
quillary::ItemText AttributeItem(const T_ChanRec& r, char separator) {
    quillary::ItemText item;
    item.Char(' ').Number(Channel(r), 3).Char('.').Number(Attribute(r), 2, Align::Right, 2);
    item.Char(separator);
    return item;
}

// Calls f for every in-use entry of the list, in key order.
template <typename F> void ForEachChan(T_Chans* pChans, F f) {
    RewindChans(pChans);
    T_ChanRec r{};
    while (GetNextChanRec(pChans, &r)) f(r);
}

} // namespace

void OutNonBlkChanIntensities(AlqTextOut& out, T_Chans* pChans, bool* pbAttrPresent,
                              bool* pbBlkChanPresent) {
    AlqLineBuilder line(out, "Chan");
    ForEachChan(pChans, [&](const T_ChanRec& r) {
        if (Attribute(r) != 1) {
            *pbAttrPresent = true;
        } else if (r.Flags & CHAN_BLOCKED) {
            *pbBlkChanPresent = true;
        } else {
            const bool preset = IsPreset(r);
            line.Add(
                LevelItem(Channel(r), Separator(r), preset ? PresetNumber(r) : Percent(r), preset)
                    .View());
        }
    });
}

void OutBlockedChanIntensities(AlqTextOut& out, T_Chans* pChans) {
    if (!out.Put("$$Blocked\n")) return;
    AlqLineBuilder line(out, "Chan");
    ForEachChan(pChans, [&](const T_ChanRec& r) {
        if (Attribute(r) != 1 || !(r.Flags & CHAN_BLOCKED)) return;
        Separator(r); // keeps the tracking up to date; blocked levels show '='
        if (IsPreset(r))
            line.Add(LevelItem(Channel(r), ' ', PresetNumber(r), true).View());
        else
            line.Add(LevelItem(Channel(r), '=', Percent(r), false).View());
    });
}

void OutChanAttributes(AlqTextOut& out, T_Chans* pChans) {
    AlqLineBuilder line(out, "$$Attr");
    ForEachChan(pChans, [&](const T_ChanRec& r) {
        if (Attribute(r) == 1) return;
        quillary::ItemText item = AttributeItem(r, Separator(r));
        if (IsPreset(r))
            item.Number(PresetNumber(r), 3, Align::Left, 3);
        else
            item.Char('H').Number(r.Level, 2, Align::Left, 1, quillary::Base::Hex);
        line.Add(item.View());
    });
}

void OutChanPresets(AlqTextOut& out, T_Chans* pChans) {
    // Most items hold no preset: the flags tell it before a walk would.
    if (!AnyChanFlag(pChans, CHAN_PRESET)) return;
    AlqLineBuilder line(out, "$$PrFocus");
    ForEachChan(pChans, [&](const T_ChanRec& r) {
        if (!IsPreset(r)) return;
        line.Add(AttributeItem(r, '=').Number(PresetNumber(r), 3, Align::Right, 3).View());
    });
}

void OutChans(AlqTextOut& out, T_Chans* pChans) {
    bool attrs = false, blocked = false;
    OutNonBlkChanIntensities(out, pChans, &attrs, &blocked);
    if (blocked) OutBlockedChanIntensities(out, pChans);
    if (attrs) OutChanAttributes(out, pChans);
    OutChanPresets(out, pChans);
}

void OutCtrlChanIntensities(AlqTextOut& out, T_Chans* pChans, bool* pbAttrPresent) {
    // Runs of consecutive channels at the same percentage, one line each.
    bool inRun = false;
    unsigned long first = 0, last = 0;
    unsigned pc = 0;
    auto endRun = [&] {
        if (!inRun) return;
        // "  $$Control   1>12 =50": first channel, last channel, percentage.
        std::string text = "  $$Control ";
        quillary::AppendNumber(text, first, 3);
        if (first != last) {
            text += '>';
            quillary::AppendNumber(text, last, 3, Align::Left);
        }
        if (pc != 100) {
            text += '=';
            quillary::AppendNumber(text, pc, 3);
        }
        text += '\n';
        out.Put(text);
        inRun = false;
    };
    ForEachChan(pChans, [&](const T_ChanRec& r) {
        if (Attribute(r) != 1) {
            *pbAttrPresent = true;
            return;
        }
        unsigned p = Percent(r);
        if (inRun && Channel(r) == last + 1 && p == pc) {
            last = Channel(r);
            return;
        }
        endRun();
        inRun = true;
        first = last = Channel(r);
        pc = p;
    });
    endRun();
}

void OutCtrlChans(AlqTextOut& out, T_Chans* pChans) {
    bool attrs = false;
    OutCtrlChanIntensities(out, pChans, &attrs);
    if (attrs) OutChanAttributes(out, pChans);
    OutChanPresets(out, pChans);
}
