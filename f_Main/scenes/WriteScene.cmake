# cmake -DTOOL=kel_vrml_scene -DID=101 -DOUT=vrml101.wrl -P WriteScene.cmake
# Writes the scene through a temporary file so a failed run leaves no
# half-written sample behind.
execute_process(
  COMMAND ${TOOL} ${ID}
  OUTPUT_FILE ${OUT}.part
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUT}.part)
  message(FATAL_ERROR "${TOOL} ${ID} failed: ${status}")
endif()
file(RENAME ${OUT}.part ${OUT})
