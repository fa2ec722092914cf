/* A C program that embeds at2ansi through its C interface. */
#include <at2ansi/at2ansi.h>

#include <stdio.h>
#include <string.h>

int main(void)
{
    static const char text[] = "@1F@hi@1";
    static const char expected[] = "\x1b[0;1;44mhi@1";
    char converted[64];
    size_t written = 0, finished = 0;

    /* The library found at run time is the one whose header was compiled in. */
    if (strcmp(at2ansi_version(), AT2ANSI_VERSION_STRING) != 0) {
        printf("library %s, header %s\n", at2ansi_version(), AT2ANSI_VERSION_STRING);
        return 1;
    }
    at2ansi_converter* converter = at2ansi_new(AT2ANSI_DEFAULT);
    if (!converter || at2ansi_bound(converter, sizeof text - 1) > sizeof converted) {
        puts("no converter");
        return 1;
    }
    int error = at2ansi_convert_into(converter, text, sizeof text - 1, converted, sizeof converted, &written);
    if (!error)
        error = at2ansi_finish_into(converter, converted + written, sizeof converted - written, &finished);
    at2ansi_free(converter);

    int right = !error && written + finished == sizeof expected - 1 &&
                memcmp(converted, expected, sizeof expected - 1) == 0;
    puts(right ? "converted from C" : "wrong conversion from C");
    return !right;
}
