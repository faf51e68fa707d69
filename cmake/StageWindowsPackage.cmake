# Lays out what a Windows user gets, in the zip and from the installer alike: zelbo.exe
# and its console launcher zelbo.com stripped, the README, and the licence texts of what is linked into the program, the
# texts with the line ends a Windows editor shows. Run as a script:
#   cmake -DPROGRAM=<zelbo.exe> -DLAUNCHER=<zelbo.com> -DSTRIP=<strip> -DREADME=<README.md> -DLICENCES=<name,file,...>
#         -DOUTPUT_DIR=<folder> -P StageWindowsPackage.cmake
# LICENCES pairs each name under licences/ with its source; the folder is made afresh.

foreach(var PROGRAM LAUNCHER STRIP README LICENCES OUTPUT_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "StageWindowsPackage.cmake: ${var} is not set")
  endif()
endforeach()

function(copy_text source destination)
  file(READ "${source}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${destination}" "${text}")
endfunction()

file(REMOVE_RECURSE "${OUTPUT_DIR}")
file(MAKE_DIRECTORY "${OUTPUT_DIR}/licences")

file(COPY_FILE "${PROGRAM}" "${OUTPUT_DIR}/zelbo.exe")
file(COPY_FILE "${LAUNCHER}" "${OUTPUT_DIR}/zelbo.com")
execute_process(COMMAND "${STRIP}" "${OUTPUT_DIR}/zelbo.exe" "${OUTPUT_DIR}/zelbo.com" COMMAND_ERROR_IS_FATAL ANY)
copy_text("${README}" "${OUTPUT_DIR}/README.md")

# Commas stand in for list separators so the list survives the build tool's shell.
string(REPLACE "," ";" licences "${LICENCES}")
while(licences)
  list(POP_FRONT licences name source)
  if(NOT source)
    message(FATAL_ERROR "StageWindowsPackage.cmake: licence ${name} has no source file")
  endif()
  copy_text("${source}" "${OUTPUT_DIR}/licences/${name}")
endwhile()
