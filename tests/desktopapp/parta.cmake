# Tests of the application object, the main window, the tray and the menus.
