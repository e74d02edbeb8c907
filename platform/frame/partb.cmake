# Sources (and resources) of the dialogs, messages, input loop, images and looks.
set(FRAME_B_SOURCES)
# Extra libraries SketvonFrame links for them.
set(FRAME_B_LIBS)
