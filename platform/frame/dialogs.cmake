# Sources (and resources) of the dialogs, messages, input loop, images and looks.
find_package(Qt5 5.15 REQUIRED COMPONENTS Widgets)

set(FRAME_DIALOG_SOURCES
    messages/MessagePort.h
    messages/MessagePort.cpp
    input/ModalInputLoop.h
    input/ModalInputLoop.cpp
    dialogs/FrameDialog.h
    dialogs/FrameDialog.cpp
    dialogs/MessageBox.h
    dialogs/MessageBox.cpp
    dialogs/WaitCursor.h
    dialogs/WaitCursor.cpp
    dialogs/FileDialogs.h
    dialogs/FileDialogs.cpp
    dialogs/SplashWindow.h
    dialogs/SplashWindow.cpp
    dialogs/StringTable.h
    dialogs/StringTable.cpp
    looks/ApplicationLook.h
    looks/ApplicationLook.cpp
    resources/FrameImages.h
    resources/FrameImages.cpp
)
# Extra libraries SketvonFrame links for them.
set(FRAME_B_LIBS)

# The images: drawn by a small QPainter program from the table resources/images.txt
# (file, width, height, picture), then compiled in as Qt resources.
add_executable(frame_images resources/frame_images.cpp)
target_link_libraries(frame_images PRIVATE Qt5::Gui)
# A build tool: kept out of the folder of the programs.
set_target_properties(frame_images PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
trv_warnings(frame_images)

set(FRAME_IMAGE_TABLE ${CMAKE_CURRENT_SOURCE_DIR}/resources/images.txt)
set(FRAME_IMAGE_DIR ${CMAKE_CURRENT_BINARY_DIR}/images)
file(MAKE_DIRECTORY ${FRAME_IMAGE_DIR})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${FRAME_IMAGE_TABLE})
file(STRINGS ${FRAME_IMAGE_TABLE} frame_image_rows REGEX "^[^#]")
set(FRAME_IMAGE_FILES)
set(frame_qrc "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/SketvonFrame\">\n")
foreach(row IN LISTS frame_image_rows)
    string(REGEX MATCH "^[^ \t]+" file "${row}")
    if(file)
        list(APPEND FRAME_IMAGE_FILES ${FRAME_IMAGE_DIR}/${file})
        string(APPEND frame_qrc "    <file>images/${file}</file>\n")
    endif()
endforeach()
string(APPEND frame_qrc "</qresource>\n</RCC>\n")
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/frame_images.qrc CONTENT "${frame_qrc}")

# A sanitised build must not fail on the drawing program's leak report.
add_custom_command(
    OUTPUT ${FRAME_IMAGE_FILES}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:frame_images> ${FRAME_IMAGE_TABLE} ${FRAME_IMAGE_DIR}
    DEPENDS frame_images ${FRAME_IMAGE_TABLE}
    COMMENT "Drawing the frame's images"
    VERBATIM)

set(FRAME_IMAGE_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/qrc_frame_images.cpp)
add_custom_command(
    OUTPUT ${FRAME_IMAGE_SOURCE}
    COMMAND Qt5::rcc --name frame_images -o ${FRAME_IMAGE_SOURCE} ${CMAKE_CURRENT_BINARY_DIR}/frame_images.qrc
    DEPENDS ${FRAME_IMAGE_FILES} ${CMAKE_CURRENT_BINARY_DIR}/frame_images.qrc
    COMMENT "Compiling the frame's images"
    VERBATIM)
set_source_files_properties(${FRAME_IMAGE_SOURCE} PROPERTIES GENERATED TRUE SKIP_AUTOGEN ON)
list(APPEND FRAME_DIALOG_SOURCES ${FRAME_IMAGE_SOURCE})
