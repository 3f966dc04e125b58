# Draws the icons again from avatars/fox-01 into OUT and compares them with packaging/icons/hicolor.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${PAINTER} ${SOURCE_DIR}/avatars/fox-01/sheet.png ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "icon-painter failed: ${status}")
endif()
foreach(size 16 32 48 64 128 256)
  set(name ${size}x${size}/apps/dioravel.png)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${name} ${SOURCE_DIR}/packaging/icons/hicolor/${name}
    RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "packaging/icons/hicolor/${name} is not what icon-painter draws from the fox: run it again")
  endif()
endforeach()
