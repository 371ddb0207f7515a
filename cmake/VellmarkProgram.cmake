# vellmark_add_program(<Target>
#     PRODUCT_NAME "Vellmark Drive"
#     PLUGIN_CODE  Vdrv
#     [further juce_add_plugin arguments, e.g. NEEDS_MIDI_INPUT TRUE]
#     SOURCES      <file defining createPluginFilter()> ...
#     LIBS         <the program's processor library> ...)
#
# Further juce_add_plugin arguments go before SOURCES and LIBS, which take
# every word after them as part of their lists.
#
# Makes one stand-alone program. <Target> is JUCE's shared-code library and
# <Target>_Standalone the executable "<PRODUCT_NAME>". The JUCE modules come
# from vellmark_juce; only JUCE's stand-alone client is compiled here. Every
# program links the UI kit, which draws its panel, and runs the stand-alone
# application of app/ in place of JUCE's own.
function(vellmark_add_program target)
    cmake_parse_arguments(ARG "" "PRODUCT_NAME;PLUGIN_CODE" "SOURCES;LIBS" ${ARGN})

    juce_add_plugin(${target}
        COMPANY_NAME "Vellmark"
        BUNDLE_ID "com.vellmark.${target}"
        PRODUCT_NAME "${ARG_PRODUCT_NAME}"
        PLUGIN_MANUFACTURER_CODE Vlmk
        PLUGIN_CODE ${ARG_PLUGIN_CODE}
        FORMATS Standalone
        COPY_PLUGIN_AFTER_BUILD FALSE
        ${ARG_UNPARSED_ARGUMENTS})

    target_sources(${target} PRIVATE ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} vellui vellmark_juce)

    # JUCE's stand-alone client leaves the application to the program
    # (app/ProgramApp.cpp). Public, so that the client and the program's own
    # sources see the same.
    target_compile_definitions(${target} PUBLIC JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
    target_sources(${target}_Standalone PRIVATE ${PROJECT_SOURCE_DIR}/app/ProgramApp.cpp)
    target_link_libraries(${target}_Standalone PRIVATE vellmark_app)
endfunction()
