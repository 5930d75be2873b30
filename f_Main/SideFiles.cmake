# Side files that the examples window reads from its own folder: copied beside
# the executables so that the program and the tests find them in ExeDir.
set(KEL_SIDE_FILE_NAMES
  examlpe1.txt examlpe2.txt examlpe3.txt examlpe4.txt examlpe5.txt
  examlpe1.inc examlpe2.inc examlpe3.inc examlpe4.inc examlpe5.inc
  vrml101.wrl vrml102.wrl vrml103.wrl)

set(kel_side_outputs)
foreach(name IN LISTS KEL_SIDE_FILE_NAMES)
  set(source ${CMAKE_CURRENT_LIST_DIR}/side/${name})
  set(target ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name})
  add_custom_command(OUTPUT ${target}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${target}
    DEPENDS ${source}
    VERBATIM)
  list(APPEND kel_side_outputs ${target})
endforeach()
add_custom_target(kel_side_files ALL DEPENDS ${kel_side_outputs})
