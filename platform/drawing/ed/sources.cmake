# The command stack and the command and input interfaces of the drawing runtime.
set(DRAWING_ED_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/OdEdExceptions.h
    ${CMAKE_CURRENT_LIST_DIR}/OdEdExceptions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OdEdCommand.h
    ${CMAKE_CURRENT_LIST_DIR}/OdEdCommandStack.h
    ${CMAKE_CURRENT_LIST_DIR}/OdEdCommandStack.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OdEdCommandContext.h
    ${CMAKE_CURRENT_LIST_DIR}/OdDbCommandContext.h
    ${CMAKE_CURRENT_LIST_DIR}/OdEdBaseIO.h
    ${CMAKE_CURRENT_LIST_DIR}/OdEdUserIO.h
    ${CMAKE_CURRENT_LIST_DIR}/OdDbUserIO.h
    ${CMAKE_CURRENT_LIST_DIR}/OdEdFunctionIO.h
    ${CMAKE_CURRENT_LIST_DIR}/OdEdInputTracker.h
    ${CMAKE_CURRENT_LIST_DIR}/OdEdInterfaces.cpp
)
