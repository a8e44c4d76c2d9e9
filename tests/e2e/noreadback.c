/* Preloaded into the program, makes every read of the screen's pixels fail, as rootless
 * XWayland refuses GetImage on the root window (BadMatch). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <xcb/xcb.h>

xcb_get_image_reply_t *xcb_get_image_reply(xcb_connection_t *c, xcb_get_image_cookie_t cookie,
                                           xcb_generic_error_t **e)
{
    typedef xcb_get_image_reply_t *(*Real)(xcb_connection_t *, xcb_get_image_cookie_t,
                                           xcb_generic_error_t **);
    Real real;
    *(void **)&real = dlsym(RTLD_NEXT, "xcb_get_image_reply");
    free(real(c, cookie, NULL));
    if (e) {
        *e = calloc(1, sizeof(xcb_generic_error_t));
        if (*e) {
            (*e)->response_type = 0;
            (*e)->error_code = XCB_MATCH;
        }
    }
    return NULL;
}
