set(ENV{QT_QPA_PLATFORM} offscreen)
