// Dimmer profile keywords.
//
//   $PROFILE n                 1..999
//   $$CURVE in out [in out ...]
//       levels in percent (0..100) or hexadecimal on the 0..255 scale
//       ("H00".."HFF"); each pair sets point `in` of the 256-point curve.
//       Several records add to one curve; points not given stay 0xFF and
//       unmarked in Used.
#include "alq/alqread/action_support.h"
#include "alq/alqread/field_scanner.h"
#include "alq/alqread/keyword_actions.h"
#include "alq/alqread/reader_reports.h"
#include "alq/core/diagnostics.h"
#include "alq/core/str_printf.h"
#include "alq/core/utilities.h"
#include "alq/store/typed_access.h"

#include <cstring>

namespace {

constexpr uint16_t PROFILE_MAX = 999;
constexpr uint16_t PROFILE_PAGE = 1;
constexpr uint16_t PERCENT_FULL = 100;
constexpr uint16_t LEVEL_FULL = 255;
constexpr uint8_t POINT_NOT_GIVEN = 0xFF;

// A curve level: percent or hexadecimal. 0 when accepted, else the code to
// report: outOfRange, or ErrINTEGER for a field of another type.
uint16_t CurveLevel(T_Type type, uint16_t v, uint16_t outOfRange, uint8_t* pLevel) {
    if (type == E_typeNum && v <= PERCENT_FULL) {
        *pLevel = static_cast<uint8_t>(Percent2Level(v));
        return 0;
    }
    if (type == E_typeHex && v <= LEVEL_FULL) {
        *pLevel = static_cast<uint8_t>(v);
        return 0;
    }
    return type == E_typeNum || type == E_typeHex ? outOfRange : uint16_t{ErrINTEGER};
}

} // namespace

uint16_t ProfileNew(T_Control* pControl) {
    if (!quillary::NoItemOpen(pControl)) return E_statFatal;
    quillary::Opening opening{pControl};
    uint16_t number = 0;
    if (GetFldVal(pControl, &number) != E_typeNum || number == 0 || number > PROFILE_MAX)
        opening.Report(ErrPROFILE, pControl->pLastStr);
    if (!opening.bReported) {
        T_Profile& profile = pControl->pItem->Profile;
        profile = DefProfile;
        profile.uNumber = number;
        std::memset(profile.aiCurve, POINT_NOT_GIVEN, sizeof profile.aiCurve);
        pControl->eItemType = E_itemProfile;
    }
    return opening.Finish();
}

uint16_t ProfileCurve(T_Control* pControl) {
    T_EveryItem* item = quillary::OpenItem(pControl, E_itemProfile);
    if (item == nullptr) return E_statFatal;
    T_Profile& profile = item->Profile;
    uint16_t error = 0;
    for (;;) {
        uint16_t v = 0;
        T_Type type = GetFldVal(pControl, &v);
        if (type == E_typeNull) break;
        uint8_t in = 0;
        if ((error = CurveLevel(type, v, ErrVALUE, &in)) != 0) break;

        type = GetFldVal(pControl, &v);
        if (type == E_typeNull)
            return static_cast<uint16_t>(quillary::AlqReport(pControl, ErrNO_ARG, "Curve"));
        uint8_t out = 0;
        if ((error = CurveLevel(type, v, ErrLEVEL, &out)) != 0) break;

        profile.aiCurve[in] = out;
        profile.Used[in / 16] = static_cast<uint16_t>(profile.Used[in / 16] | (1u << (in % 16)));
    }
    if (error != 0)
        return static_cast<uint16_t>(quillary::AlqReport(pControl, error, pControl->pLastStr));
    return 0;
}

// Profiles have no levels: the channel list is left alone.
uint16_t ProfileDone(T_Control* pControl) {
    if (pControl->eItemType != E_itemProfile) return 0;
    const T_Profile& profile = pControl->pItem->Profile;
    return quillary::CloseItem(pControl, E_itemProfile, PROFILE_PAGE, profile.uNumber, &profile,
                               false, quillary::StrPrintf("Profile %d", profile.uNumber));
}
