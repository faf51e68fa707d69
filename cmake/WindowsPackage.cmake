# What a Windows user is given: the files of the zip in package/zelbo-windows-VERSION
# (scripts/package-windows packs them), and the per-user installer made of the same files
# by NSIS, zelbo-setup-VERSION.exe, built with everything else.

find_program(ZELBO_MAKENSIS makensis)
if(NOT ZELBO_MAKENSIS)
  message(FATAL_ERROR "No makensis, which makes the Windows installer; scripts/setup installs it")
endif()

# The licence texts of what is linked into zelbo.exe, by their names in the package.
set(licences
  gcc-runtime.txt /usr/share/doc/gcc-mingw-w64-base/copyright
  GPL-3.txt /usr/share/common-licenses/GPL-3
  mingw-w64-runtime.txt /usr/share/doc/mingw-w64-x86-64-dev/copyright
  nlohmann-json.txt /usr/share/doc/nlohmann-json3-dev/copyright
  README.txt ${PROJECT_SOURCE_DIR}/res/windows/licences-readme.txt
)

set(ZELBO_PACKAGE_DIR ${PROJECT_BINARY_DIR}/package/zelbo-windows-${PROJECT_VERSION})
set(ZELBO_SETUP ${PROJECT_BINARY_DIR}/zelbo-setup-${PROJECT_VERSION}.exe)

set(stageScript ${PROJECT_SOURCE_DIR}/cmake/StageWindowsPackage.cmake)
set(staged ${ZELBO_PACKAGE_DIR}/zelbo.exe ${ZELBO_PACKAGE_DIR}/zelbo.com ${ZELBO_PACKAGE_DIR}/README.md)
set(licenceSources "")
set(pairs ${licences})
while(pairs)
  list(POP_FRONT pairs name source)
  list(APPEND staged ${ZELBO_PACKAGE_DIR}/licences/${name})
  list(APPEND licenceSources ${source})
endwhile()
string(REPLACE ";" "," licencePairs "${licences}")
add_custom_command(
  OUTPUT ${staged}
  COMMAND ${CMAKE_COMMAND}
          -DPROGRAM=$<TARGET_FILE:zelbo>
          -DLAUNCHER=$<TARGET_FILE:zelbo_launcher>
          -DSTRIP=${CMAKE_STRIP}
          -DREADME=${PROJECT_SOURCE_DIR}/README.md
          -DLICENCES=${licencePairs}
          -DOUTPUT_DIR=${ZELBO_PACKAGE_DIR}
          -P ${stageScript}
  DEPENDS zelbo zelbo_launcher ${PROJECT_SOURCE_DIR}/README.md ${licenceSources} ${stageScript}
  COMMENT "Laying out the Windows package"
  VERBATIM)

set(nsi ${PROJECT_SOURCE_DIR}/res/windows/zelbo.nsi)
add_custom_command(
  OUTPUT ${ZELBO_SETUP}
  COMMAND ${ZELBO_MAKENSIS} -V2 $<$<BOOL:${ZELBO_WARNINGS_AS_ERRORS}>:-WX>
          -DVERSION=${PROJECT_VERSION} -DPACKAGE=${ZELBO_PACKAGE_DIR} -DOUTFILE=${ZELBO_SETUP} ${nsi}
  DEPENDS ${staged} ${nsi}
  COMMENT "Making the Windows installer"
  VERBATIM)
add_custom_target(zelbo_setup ALL DEPENDS ${ZELBO_SETUP})
