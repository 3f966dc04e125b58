/* Says what a rectangle of a screenshot (binary PPM, as grim -t ppm writes it) shows: how many
 * distinct colours, at 5 bits a channel, the share of its pixels where green leads, in percent,
 * and their mean brightness (0 to 255). The village's grass and trees make the first two high; a
 * dark terminal makes the last two low.
 *   region-colours FILE X Y WIDTH HEIGHT   prints "colours N green P brightness B" */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int readNumber(FILE* file)
{
    int c = fgetc(file);
    while (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '#') {
        if (c == '#')
            while (c != '\n' && c != EOF)
                c = fgetc(file);
        c = fgetc(file);
    }
    int value = 0;
    while (c >= '0' && c <= '9') {
        value = value * 10 + (c - '0');
        c = fgetc(file);
    }
    return value;
}

int main(int argc, char** argv)
{
    if (argc != 6) {
        fprintf(stderr, "usage: region-colours FILE X Y WIDTH HEIGHT\n");
        return 2;
    }
    FILE* file = fopen(argv[1], "rb");
    if (!file || fgetc(file) != 'P' || fgetc(file) != '6') {
        fprintf(stderr, "region-colours: %s is not a binary PPM\n", argv[1]);
        return 1;
    }
    int width = readNumber(file);
    int height = readNumber(file);
    int maximum = readNumber(file);
    if (width <= 0 || height <= 0 || maximum != 255) {
        fprintf(stderr, "region-colours: %s has an unexpected header\n", argv[1]);
        return 1;
    }
    int left = atoi(argv[2]);
    int top = atoi(argv[3]);
    int right = left + atoi(argv[4]);
    int bottom = top + atoi(argv[5]);
    if (left < 0 || top < 0 || right > width || bottom > height || left >= right || top >= bottom) {
        fprintf(stderr, "region-colours: the region lies outside the %dx%d picture\n", width, height);
        return 1;
    }
    size_t bytes = (size_t)width * height * 3;
    unsigned char* pixels = malloc(bytes);
    if (!pixels || fread(pixels, 1, bytes, file) != bytes) {
        fprintf(stderr, "region-colours: %s is cut short\n", argv[1]);
        return 1;
    }
    fclose(file);
    static unsigned char seen[1 << 15];
    long colours = 0;
    long green = 0;
    long brightness = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const unsigned char* p = pixels + ((size_t)y * width + x) * 3;
            int key = (p[0] >> 3) << 10 | (p[1] >> 3) << 5 | p[2] >> 3;
            if (!seen[key]++)
                ++colours;
            if (p[1] > p[0] + 10 && p[1] > p[2] + 10)
                ++green;
            brightness += (p[0] + p[1] + p[2]) / 3;
        }
    }
    free(pixels);
    long area = (long)(right - left) * (bottom - top);
    printf("colours %ld green %ld brightness %ld\n", colours, green * 100 / area, brightness / area);
    return 0;
}
