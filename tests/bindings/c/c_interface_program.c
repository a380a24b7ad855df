/* A C99 application of the C interface, compiled as C with every warning an error: includes the
 * header from C, runs the demo models on a sample NV21 frame and checks each result code on the
 * way.
 *
 *   c_interface_program MODEL_DIR FRAME.nv21 WIDTH HEIGHT EXPECTED_FIRST_CATEGORY
 *
 * Prints the records; exits 0 when every check held. */
#define _POSIX_C_SOURCE 200112L

#include <android/log.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "iudl/scene_detector_c.h"

/* CHECK adds to this count and lets the run go on, so one run can report several failures; main
   turns a nonzero count into exit code 1. */
static int failures = 0;

/* The do/while (0) makes the macro one statement that takes a semicolon. The condition is
   evaluated once, which matters because main makes library calls with side effects inside it. */
#define CHECK(condition)                                                            \
  do {                                                                              \
    if (!(condition)) {                                                             \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      ++failures;                                                                   \
    }                                                                               \
  } while (0)

/* What the callback hands back: the caller's own state, reached through user. */
struct init_state {
  /* Guards the fields below; changed is signalled when calls goes up. */
  pthread_mutex_t mutex;
  pthread_cond_t changed;
  int calls;
  int ok;
  scene_detector* reporter;
};

/* Stores the whole report under one lock, so a waiter that sees calls above zero also sees the
   matching ok and reporter. */
static void on_initialized(scene_detector* detector, int ok, int mode, void* user) {
  struct init_state* state = (struct init_state*)user;
  (void)mode;
  pthread_mutex_lock(&state->mutex);
  ++state->calls;
  state->ok = ok;
  state->reporter = detector;
  pthread_cond_broadcast(&state->changed);
  pthread_mutex_unlock(&state->mutex);
}

/* Returns 1 when exactly one report came and it said ok, 0 on failure, a second report or a
   timeout. */
static int wait_initialized(struct init_state* state) {
  struct timespec deadline;
  int ok;
  /* A condition variable made with NULL attributes measures its timeout on CLOCK_REALTIME, so the
     deadline is taken from the same clock. It is absolute: a spurious wakeup does not extend the
     30 seconds. */
  clock_gettime(CLOCK_REALTIME, &deadline);
  deadline.tv_sec += 30;
  pthread_mutex_lock(&state->mutex);
  /* Testing calls first covers a report that arrived before the wait began; without it the
     broadcast would be missed and the wait would time out. */
  while (state->calls == 0) {
    if (pthread_cond_timedwait(&state->changed, &state->mutex, &deadline) != 0) break;
  }
  ok = state->calls == 1 && state->ok == 1;
  pthread_mutex_unlock(&state->mutex);
  return ok;
}

/* Returns a malloc'd buffer that the caller frees, or NULL. Rely on *size only after a non-NULL
   result: a failed open leaves it untouched, a short read still sets it. */
static unsigned char* read_frame(const char* path, size_t* size) {
  FILE* f = fopen(path, "rb");
  unsigned char* bytes = NULL;
  long length;
  if (f == NULL) return NULL;
  /* An empty file fails the > 0 test and ends as NULL, like one that cannot be read. */
  if (fseek(f, 0, SEEK_END) == 0 && (length = ftell(f)) > 0 && fseek(f, 0, SEEK_SET) == 0) {
    bytes = (unsigned char*)malloc((size_t)length);
    if (bytes != NULL && fread(bytes, 1, (size_t)length, f) != (size_t)length) {
      free(bytes);
      bytes = NULL;
    }
    *size = (size_t)length;
  }
  fclose(f);
  return bytes;
}

int main(int argc, char** argv) {
  struct init_state state;
  scene_detector* detector;
  scene_detector_record records[8];
  size_t count = 0, total = 0, frame_size = 0, i;
  int32_t version = -1, width, height;
  unsigned char* frame;
  unsigned char* dark;
  int expected;

  /* The library's information lines are not this program's output. */
  __android_log_set_minimum_priority(ANDROID_LOG_WARN);
  if (argc != 6) {
    fprintf(stderr, "usage: %s MODEL_DIR FRAME.nv21 WIDTH HEIGHT EXPECTED_FIRST_CATEGORY\n", argv[0]);
    return 2;
  }
  width = (int32_t)atoi(argv[3]);
  height = (int32_t)atoi(argv[4]);
  expected = atoi(argv[5]);
  frame = read_frame(argv[2], &frame_size);
  if (frame == NULL) {
    fprintf(stderr, "cannot read %s\n", argv[2]);
    return 2;
  }

  CHECK(strlen(scene_detector_library_version()) >= 5);
  CHECK(scene_detector_execute(NULL, frame, frame_size, width, height, 0, SCENE_DETECTOR_FORMAT_NV21) ==
        SCENE_DETECTOR_BAD_ARGUMENT);

  detector = scene_detector_create();
  CHECK(detector != NULL);
  if (detector == NULL) return 1;
  CHECK(scene_detector_model_version(detector, &version) == SCENE_DETECTOR_OK &&
        version == SCENE_DETECTOR_VERSION_NONE);
  /* The same arguments succeed further down, so the missing initialization is what this answer
     reports. */
  CHECK(scene_detector_execute(detector, frame, frame_size, width, height, 0, SCENE_DETECTOR_FORMAT_NV21) ==
        SCENE_DETECTOR_NOT_READY);

  /* The state must be complete before initialize receives its address, as the callback may lock
     the mutex from then on. */
  memset(&state, 0, sizeof state);
  pthread_mutex_init(&state.mutex, NULL);
  pthread_cond_init(&state.changed, NULL);
  /* No trailing slash: the C interface adds it. */
  CHECK(scene_detector_initialize(detector, argv[1], SCENE_DETECTOR_MODE_OVX, on_initialized, &state) ==
        SCENE_DETECTOR_OK);
  CHECK(wait_initialized(&state));
  CHECK(state.reporter == detector);
  CHECK(scene_detector_model_version(detector, &version) == SCENE_DETECTOR_OK && version == 10);

  /* The file must hold exactly one frame for this to fall short: 640 x 480 in NV21 takes 640 * 480
     * 3 / 2 = 460800 bytes. */
  CHECK(scene_detector_execute(detector, frame, frame_size - 1, width, height, 0, SCENE_DETECTOR_FORMAT_NV21) ==
        SCENE_DETECTOR_BAD_ARGUMENT);
  CHECK(scene_detector_execute(detector, frame, frame_size, width, height, 0, SCENE_DETECTOR_FORMAT_NV21) ==
        SCENE_DETECTOR_OK);
  CHECK(scene_detector_get_records(detector, records, 8, &count, &total) == SCENE_DETECTOR_OK);
  CHECK(count >= 1 && count == total);
  for (i = 0; i < count; ++i) {
    printf("record %u: category %d text \"%s\" score %d box %d %d %d %d\n", (unsigned)(i + 1), (int)records[i].category,
           records[i].name, (int)records[i].score, (int)records[i].x, (int)records[i].y, (int)records[i].width,
           (int)records[i].height);
  }
  /* The count test comes first because records is uninitialized where nothing was copied. */
  CHECK(count >= 1 && records[0].category == expected);

  /* Black: Y 0, neutral chroma. */
  dark = (unsigned char*)malloc(frame_size);
  CHECK(dark != NULL);
  if (dark != NULL) {
    /* For 640 x 480 this clears 307200 luma bytes; the next call sets the remaining 153600 chroma
       bytes to 128. */
    memset(dark, 0, (size_t)width * (size_t)height);
    memset(dark + (size_t)width * (size_t)height, 128, frame_size - (size_t)width * (size_t)height);
    CHECK(scene_detector_execute(detector, dark, frame_size, width, height, 0, SCENE_DETECTOR_FORMAT_NV21) ==
          SCENE_DETECTOR_DARK_FRAME);
    CHECK(scene_detector_get_records(detector, records, 8, &count, NULL) == SCENE_DETECTOR_OK && count == 1 &&
          strcmp(records[0].name, "Invalid") == 0);
    free(dark);
  }

  /* The detector goes first, while the mutex and condition variable its callback uses still exist. */
  scene_detector_destroy(detector);
  pthread_cond_destroy(&state.changed);
  pthread_mutex_destroy(&state.mutex);
  free(frame);
  if (failures != 0) fprintf(stderr, "%d checks failed\n", failures);
  return failures == 0 ? 0 : 1;
}
