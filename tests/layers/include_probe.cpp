// Compiles one header, named by the build, inside a library that links a
// given set of libraries: the layer tests build it to show which headers a
// library can and cannot reach.
#include QUILLARY_PROBE_HEADER

int QuillaryIncludeProbe() {
    return 0;
}
