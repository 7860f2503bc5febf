# Included from the top-level list so the generated resource source belongs
# to the same directory as the core library.
# The two translations are compiled from their sources by lrelease and packed
# into the resource collection "kivorastudio": the Russian file stored as it is,
# the English one compressed with zlib.
set(KIVORA_QM_RU ${CMAKE_BINARY_DIR}/translations/KivoraStudio_ru.qm)
set(KIVORA_QM_EN ${CMAKE_BINARY_DIR}/translations/KivoraStudio_en.qm)
set(KIVORA_TS_RU ${CMAKE_SOURCE_DIR}/translations/KivoraStudio_ru.ts)
set(KIVORA_TS_EN ${CMAKE_SOURCE_DIR}/translations/KivoraStudio_en.ts)

add_custom_command(OUTPUT ${KIVORA_QM_RU}
    COMMAND Qt5::lrelease -silent ${KIVORA_TS_RU} -qm ${KIVORA_QM_RU}
    DEPENDS ${KIVORA_TS_RU}
    VERBATIM)
add_custom_command(OUTPUT ${KIVORA_QM_EN}
    COMMAND Qt5::lrelease -silent ${KIVORA_TS_EN} -qm ${KIVORA_QM_EN}
    DEPENDS ${KIVORA_TS_EN}
    VERBATIM)

set(KIVORA_QRC ${CMAKE_BINARY_DIR}/translations/kivorastudio.qrc)
configure_file(translations/kivorastudio.qrc.in ${KIVORA_QRC} @ONLY)
set(KIVORA_QRC_CPP ${CMAKE_BINARY_DIR}/translations/qrc_kivorastudio.cpp)
add_custom_command(OUTPUT ${KIVORA_QRC_CPP}
    COMMAND Qt5::rcc --name kivorastudio --output ${KIVORA_QRC_CPP} ${KIVORA_QRC}
    DEPENDS ${KIVORA_QRC} ${KIVORA_QM_RU} ${KIVORA_QM_EN}
    VERBATIM)

# The compiled collection goes into the core library; initKivoraResources()
# (app/resources.h) references it so the linker keeps it in every program.
target_sources(kivora_core PRIVATE ${KIVORA_QRC_CPP})
