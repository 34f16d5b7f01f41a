// A keyword that the open item (or the setup section) does not take: the
// record is reported and otherwise ignored.
#include "alq/alqread/keyword_actions.h"
#include "alq/alqread/reader_reports.h"
#include "alq/core/diagnostics.h"

namespace {
uint16_t WrongKey(T_Control* pControl) {
    return static_cast<uint16_t>(quillary::AlqReport(pControl, ErrSECONDARY, pControl->pLastStr));
}
} // namespace

uint16_t BasicWrongKey(T_Control* pControl) {
    return WrongKey(pControl);
}
uint16_t CueWrongKey(T_Control* pControl) {
    return WrongKey(pControl);
}
uint16_t GroupWrongKey(T_Control* pControl) {
    return WrongKey(pControl);
}
uint16_t SubWrongKey(T_Control* pControl) {
    return WrongKey(pControl);
}
uint16_t FxWrongKey(T_Control* pControl) {
    return WrongKey(pControl);
}
uint16_t MacroWrongKey(T_Control* pControl) {
    return WrongKey(pControl);
}
uint16_t ProfileWrongKey(T_Control* pControl) {
    return WrongKey(pControl);
}
