	.text
	.globl three
three:
	ret
	.data
	.long 3
