/* rand() and srand() as the GNU C library gives them (its default additive generator of
   degree 31: each number the sum of the ones 3 and 31 before it, seeded by a Lehmer
   generator and run 310 steps in), so a game seeded alike lays out alike in a page and on
   the desktop; the browser's C library has another generator. Built into web programs as
   rand/srand, and natively as WebRand_rand/WebRand_srand (GLIBC_RAND_PREFIXED) for the test against the host's. */
#include <stdint.h>

#ifdef GLIBC_RAND_PREFIXED
#define GLIBC_RAND_NAME(name) WebRand_##name
#else
#define GLIBC_RAND_NAME(name) name
#endif

enum { GLIBC_RAND_DEGREE = 31, GLIBC_RAND_SEP = 3, GLIBC_RAND_DISCARD = 310 };

static int32_t glibcRandTable[GLIBC_RAND_DEGREE];
static int glibcRandFront, glibcRandRear, glibcRandSeeded;

int GLIBC_RAND_NAME(rand)(void);

void GLIBC_RAND_NAME(srand)(unsigned int seed)
{
	int32_t word = (int32_t)seed;
	int i;
	if (word == 0)
		word = 1;
	glibcRandTable[0] = word;
	for (i = 1; i < GLIBC_RAND_DEGREE; i++) {
		/* 16807 * word % (2^31 - 1) without overflow, signed as the C library does it. */
		long hi = word / 127773, lo = word % 127773;
		word = (int32_t)(16807 * lo - 2836 * hi);
		if (word < 0)
			word += 2147483647;
		glibcRandTable[i] = word;
	}
	glibcRandFront = GLIBC_RAND_SEP;
	glibcRandRear = 0;
	glibcRandSeeded = 1;
	for (i = 0; i < GLIBC_RAND_DISCARD; i++)
		(void)GLIBC_RAND_NAME(rand)();
}

int GLIBC_RAND_NAME(rand)(void)
{
	uint32_t sum;
	if (!glibcRandSeeded)
		GLIBC_RAND_NAME(srand)(1);
	sum = (uint32_t)glibcRandTable[glibcRandFront] + (uint32_t)glibcRandTable[glibcRandRear];
	glibcRandTable[glibcRandFront] = (int32_t)sum;
	if (++glibcRandFront >= GLIBC_RAND_DEGREE)
		glibcRandFront = 0;
	if (++glibcRandRear >= GLIBC_RAND_DEGREE)
		glibcRandRear = 0;
	return (int)(sum >> 1);
}
