# One static library holds every JUCE module the programs use. It is compiled
# once; programs, tests and benchmarks link it, so per program only JUCE's
# stand-alone client and the program's own sources are compiled.

add_library(vellmark_juce STATIC)

target_link_libraries(vellmark_juce
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp)

target_compile_definitions(vellmark_juce
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_ALSA=1
        JUCE_JACK=1
        JUCE_REPORT_APP_USAGE=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_MODAL_LOOPS_PERMITTED=1
    PRIVATE
        # Name each program's JACK client after the running program.
        "JUCE_JACK_CLIENT_NAME=(juce::JUCEApplicationBase::getInstance() != nullptr ? juce::JUCEApplicationBase::getInstance()->getApplicationName().toRawUTF8() : \"Vellmark\")")

# Debian's JUCE uses the system's zlib, libpng and libjpeg.
target_link_libraries(vellmark_juce PRIVATE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)

# Consumers need the module headers and the module flags (JUCE_MODULE_AVAILABLE_*
# and the settings above) without linking the modules' sources again.
target_include_directories(vellmark_juce INTERFACE
    $<TARGET_PROPERTY:vellmark_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(vellmark_juce INTERFACE
    $<FILTER:$<TARGET_PROPERTY:vellmark_juce,COMPILE_DEFINITIONS>,EXCLUDE,^JUCE_JACK_CLIENT_NAME>)

set_target_properties(vellmark_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
