// A stand-in for a desktop panel with a system tray, for the sweeper's end-to-end tests.
//
//   tray_stand_in [--no-tray] [--icon-size N] POINTER_X POINTER_Y
//
// Maps a panel at (100, 900), 800 by 48, holding the tray window at (600, 4), 100 by 40
// (so the tray's root rectangle is 700,904 to 800,944), owns _NET_SYSTEM_TRAY_S<screen>
// with the tray window unless --no-tray, puts the pointer at POINTER_X, POINTER_Y and
// prints "ready". Then it prints one line for each event it sees:
//   move X Y       the pointer moved to X, Y (root coordinates)
//   expose         the tray window was told to repaint
//   map TITLE      another client mapped a top-level window
//   end            `tray_stand_in --end` ran; the stand-in exits
// The X server hands on events in the order it made them, so everything that happened
// before `--end` ran is printed before "end".
//
//   tray_stand_in --end        makes a running stand-in print "end" and exit
//   tray_stand_in --pointer    prints "X Y", where the pointer is now
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

xcb_connection_t* connection;
int screenNumber = 0;

xcb_atom_t Atom(const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply->atom;
  free(reply);
  return atom;
}

std::string Title(xcb_window_t window) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, Atom("_NET_WM_NAME"), XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
      nullptr);
  std::string title;
  if (reply)
    title.assign(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
  free(reply);
  return title;
}

const xcb_screen_t* Connect() {
  connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection)) exit(3);
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
  return screens.data;
}

int PrintPointer() {
  const xcb_screen_t* screen = Connect();
  xcb_query_pointer_reply_t* pointer =
      xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen->root), nullptr);
  if (!pointer) return 3;
  printf("%d %d\n", pointer->root_x, pointer->root_y);
  free(pointer);
  xcb_disconnect(connection);
  return 0;
}

int MarkTheEnd() {
  const xcb_screen_t* screen = Connect();
  const uint8_t value = 1;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, screen->root, Atom("TRAY_STAND_IN_END"), XCB_ATOM_CARDINAL, 8,
                      1, &value);
  free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  xcb_disconnect(connection);
  return 0;
}

xcb_window_t MakeWindow(xcb_window_t parent, int16_t x, int16_t y, uint16_t width, uint16_t height, uint32_t events,
                        const xcb_screen_t* screen) {
  const xcb_window_t window = xcb_generate_id(connection);
  const uint32_t values[] = {screen->white_pixel, 1, events};
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, parent, x, y, width, height, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  xcb_map_window(connection, window);
  return window;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && !strcmp(argv[1], "--pointer")) return PrintPointer();
  if (argc == 2 && !strcmp(argv[1], "--end")) return MarkTheEnd();
  bool tray = true;
  int iconSize = -1;
  int arg = 1;
  for (; arg < argc && argv[arg][0] == '-'; ++arg) {
    if (!strcmp(argv[arg], "--no-tray"))
      tray = false;
    else if (!strcmp(argv[arg], "--icon-size") && arg + 1 < argc)
      iconSize = atoi(argv[++arg]);
  }
  if (argc - arg != 2) return 2;
  const int pointerX = atoi(argv[arg]), pointerY = atoi(argv[arg + 1]);

  const xcb_screen_t* screen = Connect();
  const xcb_atom_t end = Atom("TRAY_STAND_IN_END");
  const uint32_t rootEvents[] = {XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY |
                                 XCB_EVENT_MASK_PROPERTY_CHANGE};
  xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, rootEvents);
  const xcb_window_t panel = MakeWindow(screen->root, 100, 900, 800, 48, XCB_EVENT_MASK_POINTER_MOTION, screen);
  const xcb_window_t trayWindow =
      MakeWindow(panel, 600, 4, 100, 40, XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_EXPOSURE, screen);
  if (tray) {
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber);
    xcb_set_selection_owner(connection, trayWindow, Atom(selection.c_str()), XCB_CURRENT_TIME);
    if (iconSize >= 0) {
      const uint32_t size = uint32_t(iconSize);
      xcb_change_property(connection, XCB_PROP_MODE_REPLACE, trayWindow, Atom("_NET_SYSTEM_TRAY_ICON_SIZE"),
                          XCB_ATOM_CARDINAL, 32, 1, &size);
    }
  }
  xcb_warp_pointer(connection, XCB_WINDOW_NONE, screen->root, 0, 0, 0, 0, int16_t(pointerX), int16_t(pointerY));
  free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));

  // Events that the set-up itself caused are not reported.
  bool ready = false;
  while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
    const uint8_t type = event->response_type & 0x7f;
    if (!ready) {
      if (type == XCB_EXPOSE && reinterpret_cast<xcb_expose_event_t*>(event)->window == trayWindow) {
        // Round trip: everything caused before it has arrived once its reply is in.
        free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        while (xcb_generic_event_t* pending = xcb_poll_for_event(connection)) free(pending);
        printf("ready\n");
        fflush(stdout);
        ready = true;
      }
    } else if (type == XCB_MOTION_NOTIFY) {
      const auto* motion = reinterpret_cast<xcb_motion_notify_event_t*>(event);
      printf("move %d %d\n", motion->root_x, motion->root_y);
    } else if (type == XCB_EXPOSE) {
      const auto* expose = reinterpret_cast<xcb_expose_event_t*>(event);
      if (expose->window == trayWindow && expose->count == 0) printf("expose\n");
    } else if (type == XCB_MAP_NOTIFY) {
      const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
      if (map->window != panel) printf("map %s\n", Title(map->window).c_str());
    } else if (type == XCB_PROPERTY_NOTIFY && reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == end) {
      printf("end\n");
      fflush(stdout);
      free(event);
      break;
    }
    fflush(stdout);
    free(event);
  }
  xcb_disconnect(connection);
  return 0;
}
